#include "ui/group_box.h"

#include <qdrawutil.h>
#include <QPainter>
#include <QStyle>

#include "ui/dialog_units.h"

namespace cupolith {

namespace {

// The title begins where the Wire and Face boxes that title their groups
// begin: four dialog units in from the frame.
constexpr int kTitleIndentUnits = 4;
// Background left clear on either side of the title, in pixels.
constexpr int kTitlePadding = 2;

}  // namespace

CGroupBox::CGroupBox(const QString& title, QWidget* parent) : QGroupBox(title, parent) {}

int CGroupBox::FrameTop() const { return fontMetrics().height() / 2; }

QRect CGroupBox::TitleRect() const {
    if (title().isEmpty()) return {};
    const QFontMetrics metrics = fontMetrics();
    const int indent = DialogUnits(font()).ToPixelsX(kTitleIndentUnits);
    const int width = metrics.horizontalAdvance(title()) + 2 * kTitlePadding;
    return QRect(indent - kTitlePadding, 0, width, metrics.height());
}

void CGroupBox::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // An etched line in the palette's colours. The styles' own group frame
    // cannot serve: some (Fusion) move it down below the title themselves.
    qDrawShadeRect(&painter, rect().adjusted(0, FrameTop(), 0, 0), palette(), true, 1, 0);
    const QRect titleRect = TitleRect();
    if (titleRect.isEmpty()) return;
    painter.fillRect(titleRect, palette().brush(QPalette::Window));
    style()->drawItemText(&painter, titleRect, Qt::AlignCenter | Qt::TextShowMnemonic, palette(), isEnabled(), title(),
                          QPalette::WindowText);
}

}  // namespace cupolith
