/*
 * The constructor builds the whole box: each child is owned by the dialog and placed by hand, with
 * DialogUnits turning template rectangles into pixels by the dialog's font.
 */
#include "ui/about_dlg.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include "ui/dialog_units.h"

namespace cupolith {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About Cupolith"));
    // CustomizeWindowHint turns off the default title bar hints, so just the ones listed here are
    // asked for, with no minimise or maximise button.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    const DialogUnits units(font());
    setFixedSize(units.ToPixels(217, 57));

    // The picture is shown at its own size from its corner.
    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("picture"));
    const QPixmap dome(QStringLiteral(":/cupolith/dome-70.png"));
    picture->setPixmap(dome);
    // Of this rectangle only the corner (7, 7) counts; its 20 by 20 has no effect.
    picture->setGeometry(QRect(units.ToPixels(DialogRect{7, 7, 20, 20}).topLeft(), dome.size()));

    auto* version = new QLabel(QStringLiteral("Cupolith Version 1.0"), this);
    version->setObjectName(QStringLiteral("labelVersion"));
    version->setTextFormat(Qt::PlainText);
    version->setGeometry(units.ToPixels(DialogRect{57, 10, 106, 8}));

    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("button1"));
    ok->setGeometry(units.ToPixels(DialogRect{178, 7, 32, 14}));
    // Enter presses OK as well.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace cupolith
