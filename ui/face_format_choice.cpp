/*
 * Builds the Format group below the template's controls and reads the chosen format back from it.
 * The buttons are found by object name, so FaceFormatButtonName serves both the building and the
 * reading and must give each format a different name. CreateFaceFormatChoice has to run after the
 * template's controls exist: it looks up the wall's field, its label and the foot box among them,
 * and leaves out the setup of those it does not find.
 */
#include "ui/face_format_choice.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "ui/generator_dlg.h"
#include "ui/group_box.h"
#include "ui/preview/preview_pane.h"

namespace cupolith {

namespace {

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

// Buttons a row from the group's left edge, each in a cell this wide.
constexpr int kButtonLeft = 8;
// Four cells fit into the group's 250 units: the fourth button spans 188 to 238, while a fifth
// would start at 248.
constexpr int kButtonPitch = 60;
constexpr DialogRect kFirstButton{kButtonLeft, 11, 50, 10};
constexpr int kPrintRowTop = 23;

}  // namespace

QString FaceFormatButtonName(FaceFormat format) {
    // For "&Union" the steps give "union", then "Union", then "radioUnion". A leading digit has no
    // capital and stays as it is.
    QString label = Latin1(FaceFormatOf(format).label).remove(QLatin1Char('&')).toLower();
    if (!label.isEmpty()) label[0] = label[0].toUpper();
    return QStringLiteral("radio") + label;
}

DialogRect FaceFormatButtonRect(FaceFormat format) {
    const bool print = FaceFormatOf(format).print;
    // Counts the formats of the same row that come earlier in the table; those of the other row
    // take no cell. The third format of the print row has two before it and so stands at x = 8 + 2
    // * 60 = 128, y = 23.
    int before = 0;
    for (const FaceFormatEntry& entry : FaceFormats()) {
        if (entry.format == format) break;
        if (entry.print == print) ++before;
    }
    DialogRect rect = kFirstButton;
    rect.x = kButtonLeft + before * kButtonPitch;
    if (print) rect.y = kPrintRowTop;
    return rect;
}

void CGeneratorDlg::CreateFaceFormatChoice() {
    const DialogUnits units(font());
    // The target is 218 + 36 + 7 = 261 units, or 522 pixels with a character height of 16. Only
    // the height changes.
    const int grownBy = units.ToPixelsY(kWindowHeightUnits) - height();
    setFixedSize(width(), height() + grownBy);

    auto* group = new CGroupBox(QStringLiteral("Format"), ControlsPage());
    group->setObjectName(QStringLiteral("groupFormat"));
    group->setGeometry(units.ToPixels(kFaceFormatGroupRect));
    group->setToolTip(
        QStringLiteral("How Generate writes the faces: a union of triangles in NAME.INC, a mesh2 in "
                       "NAME.INC, NAME.obj or NAME.glb for modelling programs; or for printing, the faces "
                       "as a solid and the wire frame as a lattice in NAME.stl or NAME.3mf"));
    for (const FaceFormatEntry& entry : FaceFormats()) {
        auto* button = new QRadioButton(Latin1(entry.label), group);
        button->setObjectName(FaceFormatButtonName(entry.format));
        // As wide as its text, so that a click beside it chooses nothing.
        const QRect rect = units.ToPixels(FaceFormatButtonRect(entry.format));
        button->setGeometry(rect.x(), rect.y(), button->sizeHint().width(), rect.height());
        // Union starts out checked, the same format that FaceFormatChoice falls back to.
        button->setChecked(entry.format == FaceFormat::Union);
        button->setFocusPolicy(Qt::StrongFocus);
    }
    // The wall of the print formats: the template's field, shown over the
    // group, reached by Alt+T like the buttons by theirs, and by Tab from
    // the checked one.
    QWidget* thickness = Control(1036);
    auto* label = ControlsPage()->findChild<QLabel*>(QStringLiteral("labelThickness"), Qt::FindDirectChildrenOnly);
    if (thickness && label) {
        label->setBuddy(thickness);
        thickness->setFocusPolicy(Qt::StrongFocus);
        thickness->setToolTip(
            QStringLiteral("The wall of the STL and 3MF solid, in dome units (the dome is about 1 high). The .DOM "
                           "file keeps the design; Cupolith's settings keep the wall for the next run."));
        // The group was created after these controls and would otherwise cover them, being their
        // sibling.
        label->raise();
        thickness->raise();
    }
    // The foot is the print formats' alone: the box is there for them only.
    if (QWidget* foot = Control(1037)) {
        foot->setFocusPolicy(Qt::StrongFocus);
        foot->setToolTip(
            QStringLiteral("Carries the rim of the STL and 3MF solid straight down to a flat floor, so that the "
                           "print stands on a ring; Cupolith's settings keep it for the next run, as the wall."));
        foot->raise();
        // Asks for the whole choice rather than using the signal's argument: a change toggles two
        // buttons, the one left and the one chosen, and both calls may run this.
        const auto follow = [this, foot] { foot->setEnabled(FaceFormatOf(FaceFormatChoice()).print); };
        for (QRadioButton* button : group->findChildren<QRadioButton*>())
            connect(button, &QRadioButton::toggled, this, follow);
        // The signals tell of changes only, so the starting state is set here.
        follow();
    }
}

FaceFormat CGeneratorDlg::FaceFormatChoice() const {
    for (const FaceFormatEntry& entry : FaceFormats()) {
        const auto* button = findChild<QRadioButton*>(FaceFormatButtonName(entry.format));
        if (button && button->isChecked()) return entry.format;
    }
    return FaceFormat::Union;
}

}  // namespace cupolith
