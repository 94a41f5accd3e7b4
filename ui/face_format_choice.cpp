#include "ui/face_format_choice.h"

#include <QRadioButton>

#include "ui/generator_dlg.h"
#include "ui/group_box.h"
#include "ui/preview/preview_pane.h"

namespace cupolith {

namespace {

constexpr FaceFormat kFormats[] = {FaceFormat::Union, FaceFormat::Mesh2, FaceFormat::Obj};

// The buttons' places inside the group, in dialog units from its corner.
constexpr DialogRect kButtonRects[] = {{8, 11, 60, 10}, {90, 11, 60, 10}, {172, 11, 60, 10}};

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
                       "NAME.INC, or NAME.obj for modelling programs"));
    for (std::size_t k = 0; k < std::size(kFormats); ++k) {
        auto* button = new QRadioButton(QString::fromLatin1(kFaceFormatButtonTexts[k]), group);
        button->setObjectName(QString::fromLatin1(kFaceFormatButtonNames[k]));
        // As wide as its text, so that a click beside it chooses nothing.
        const QRect rect = units.ToPixels(kButtonRects[k]);
        button->setGeometry(rect.x(), rect.y(), button->sizeHint().width(), rect.height());
        button->setChecked(kFormats[k] == FaceFormat::Union);
        button->setFocusPolicy(Qt::ClickFocus);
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
