#include "ui/face_format_choice.h"

#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

#include "ui/generator_dlg.h"
#include "ui/group_box.h"
#include "ui/preview/preview_pane.h"

namespace cupolith {

namespace {

constexpr FaceFormat kFormats[] = {FaceFormat::Union, FaceFormat::Mesh2, FaceFormat::Obj,
                                   FaceFormat::Gltf,  FaceFormat::Stl,   FaceFormat::ThreeMf};

// The buttons' places inside the group, in dialog units from its corner:
// the formats for showing on the first row, those for printing on the second.
constexpr DialogRect kButtonRects[] = {{8, 11, 50, 10},   {68, 11, 50, 10}, {128, 11, 50, 10},
                                       {188, 11, 50, 10}, {8, 23, 50, 10},  {68, 23, 50, 10}};

}  // namespace

void CGeneratorDlg::CreateFaceFormatChoice() {
    const DialogUnits units(font());
    const int grownBy = units.ToPixelsY(kWindowHeightUnits) - height();
    setFixedSize(width(), height() + grownBy);
    // The preview keeps reaching down to the bottom margin.
    if (m_Preview) m_Preview->resize(m_Preview->width(), m_Preview->height() + grownBy);

    auto* group = new CGroupBox(QStringLiteral("Format"), this);
    group->setObjectName(QStringLiteral("groupFormat"));
    group->setGeometry(units.ToPixels(kFaceFormatGroupRect));
    group->setToolTip(
        QStringLiteral("How Generate writes the faces: a union of triangles in NAME.INC, a mesh2 in "
                       "NAME.INC, NAME.obj or NAME.glb for modelling programs; or for printing, the faces "
                       "as a solid and the wire frame as a lattice in NAME.stl or NAME.3mf"));
    for (std::size_t k = 0; k < std::size(kFormats); ++k) {
        auto* button = new QRadioButton(QString::fromLatin1(kFaceFormatButtonTexts[k]), group);
        button->setObjectName(QString::fromLatin1(kFaceFormatButtonNames[k]));
        // As wide as its text, so that a click beside it chooses nothing.
        const QRect rect = units.ToPixels(kButtonRects[k]);
        button->setGeometry(rect.x(), rect.y(), button->sizeHint().width(), rect.height());
        button->setChecked(kFormats[k] == FaceFormat::Union);
        button->setFocusPolicy(Qt::ClickFocus);
    }
    // The wall of the print formats: the template's field, shown over the
    // group, reached by Alt+T like the buttons by theirs.
    QWidget* thickness = Control(1036);
    auto* label = findChild<QLabel*>(QStringLiteral("labelThickness"), Qt::FindDirectChildrenOnly);
    if (thickness && label) {
        label->setBuddy(thickness);
        thickness->setFocusPolicy(Qt::ClickFocus);
        thickness->setToolTip(
            QStringLiteral("The wall of the STL and 3MF solid, in dome units (the dome is about 1 high)"));
        label->raise();
        thickness->raise();
    }
}

FaceFormat CGeneratorDlg::FaceFormatChoice() const {
    for (std::size_t k = 0; k < std::size(kFormats); ++k) {
        const auto* button = findChild<QRadioButton*>(QString::fromLatin1(kFaceFormatButtonNames[k]));
        if (button && button->isChecked()) return kFormats[k];
    }
    return FaceFormat::Union;
}

}  // namespace cupolith
