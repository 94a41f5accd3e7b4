// The live preview of the main window: every list choice, check box and
// field feeds it as the user edits, read quietly from the field texts so
// that neither a message box nor a focus change interrupts the typing, and
// the dialog's members and record stay exactly as its change handlers leave
// them.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "params/limits.h"
#include "render/povray.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/generator_dlg.h"
#include "ui/preview/preview_pane.h"
#include "ui/user_prompts.h"

namespace cupolith {

void CGeneratorDlg::CreatePreview() {
    const DialogUnits units(font());
    // The window grows to the right by the pane; the controls keep their
    // places and the height they gave the window.
    setFixedSize(units.ToPixelsX(kWindowWidthUnits), height());
    m_Preview = new PreviewPane(this);
    m_Preview->setObjectName(QStringLiteral("preview"));
    QRect rect = units.ToPixels(kPreviewPaneRect);
    rect.setBottom(height() - 1 - units.ToPixelsY(kPreviewMarginUnits));
    m_Preview->setGeometry(rect);

    auto* povray = new QPushButton(QStringLiteral("POV-Ray..."), m_Preview);
    povray->setObjectName(QStringLiteral("povrayButton"));
    povray->setAutoDefault(false);
    povray->setToolTip(
        QStringLiteral("Choose the POV-Ray program that Render runs, when it is not on the search "
                       "path (the environment variable CUPOLITH_POVRAY names it too)"));
    connect(povray, &QPushButton::clicked, this, &CGeneratorDlg::OnChoosePovray);
    m_Preview->AddTool(povray);
    // Not even a click on the pane takes the focus from the field the user
    // is typing into, and Enter there keeps running Generate.
    m_Preview->setFocusPolicy(Qt::NoFocus);
    for (QWidget* child : m_Preview->findChildren<QWidget*>()) child->setFocusPolicy(Qt::NoFocus);
    m_Preview->SetPovrayPath(QString::fromStdString(PovrayFromEnvironment()));
}

void CGeneratorDlg::ConnectPreview() {
    // Connected after the window's own handlers, so that the preview reads
    // the fields as those leave them (a count handler refreshes the totals).
    for (const TemplateControl& entry : MainDialogTemplate()) {
        if (entry.id < 0) continue;
        QWidget* control = Control(entry.id);
        if (auto* list = qobject_cast<QComboBox*>(control)) {
            connect(list, &QComboBox::currentIndexChanged, this, &CGeneratorDlg::OnPreviewChange);
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            connect(field, &QLineEdit::textChanged, this, &CGeneratorDlg::OnPreviewChange);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            // toggled comes before Face and Wire put the other box back on,
            // clicked after: the second reading is the one that stays.
            connect(box, &QCheckBox::toggled, this, &CGeneratorDlg::OnPreviewChange);
            connect(box, &QCheckBox::clicked, this, &CGeneratorDlg::OnPreviewChange);
        }
    }
    connect(static_cast<QLineEdit*>(Control(1031)), &QLineEdit::textChanged, m_Preview, &PreviewPane::SetDomeName);
}

void CGeneratorDlg::StartPreview() {
    m_PreviewFields = PreviewFields{
        m_Sides,        m_Parameter,         m_Twist,        m_Height,           m_PerSide, m_Meridian, m_Parallel,
        m_MainMeridian, m_SecondaryMeridian, m_MainParallel, m_SecondaryParallel};
    ShowPreviewNow();
}

void CGeneratorDlg::ShowPreviewNow() {
    m_Preview->SetDomeName(static_cast<QLineEdit*>(Control(1031))->text());
    m_Preview->ShowShape(PreviewShape());
}

void CGeneratorDlg::OnPreviewChange() {
    if (!m_bReady) return;
    m_Preview->ScheduleUpdate(PreviewShape());
}

CDomeShape CGeneratorDlg::PreviewShape() {
    const auto text = [this](int id) { return static_cast<QLineEdit*>(Control(id))->text(); };
    const auto checked = [this](int id) { return static_cast<QCheckBox*>(Control(id))->isChecked() ? 1 : 0; };
    PreviewFields& f = m_PreviewFields;
    ReadQuietly(text(1001), f.sides, limits::kSides);
    ReadQuietly(text(1003), f.parameter);
    ReadQuietly(text(1006), f.twist);
    ReadQuietly(text(1010), f.height, limits::kHeight);
    ReadQuietly(text(1012), f.perSide, limits::kPerSide);
    ReadQuietly(text(1015), f.meridian, limits::kMeridian);
    ReadQuietly(text(1017), f.parallel, limits::kParallel);
    ReadQuietly(text(1019), f.mainMeridian, limits::kMainMeridian);
    ReadQuietly(text(1021), f.secondaryMeridian, limits::kSecondaryMeridian);
    ReadQuietly(text(1023), f.mainParallel, limits::kMainParallel);
    ReadQuietly(text(1025), f.secondaryParallel, limits::kSecondaryParallel);

    // The copy Generate makes, over the record the list handlers keep.
    CDomeShape shape = m_Shape;
    shape.m_Sides = f.sides;
    shape.m_Parameter = f.parameter;
    shape.SelectFunctions();
    shape.m_Twist = f.twist;
    shape.m_Height = f.height;
    shape.m_PerSide = f.perSide;
    shape.m_Wire = checked(1033);
    shape.m_Inverse = checked(1009);
    shape.m_MainParallel = f.mainParallel;
    shape.m_SecondaryMeridian = f.secondaryMeridian;
    shape.m_MainMeridian = f.mainMeridian;
    shape.m_SecondaryParallel = f.secondaryParallel;
    shape.m_MainDiagonal = checked(1027) != 0 ? 1.0 : 0.0;
    shape.m_SecondaryDiagonal = checked(1028) != 0 ? 1.0 : 0.0;
    shape.m_Face = checked(1032);
    shape.m_Smooth = checked(1014);
    // The totals as the count handlers keep them: the factors' products
    // while the wire frame is on, the typed totals while it is off.
    if (shape.m_Wire != 0) {
        shape.m_Meridian = f.mainMeridian * (f.secondaryMeridian + 1);
        shape.m_Parallel = f.mainParallel * (f.secondaryParallel + 1);
    } else {
        shape.m_Meridian = f.meridian;
        shape.m_Parallel = f.parallel;
    }
    return shape;
}

void CGeneratorDlg::OnChoosePovray() {
    const FileChoice choice{FileChoice::Kind::Open,
                            QString(),
                            QString(),
                            {QStringLiteral("POV-Ray (povray*)"), QStringLiteral("All Files (*)")}};
    const auto chosen = m_prompts.ChooseFile(this, choice);
    if (!chosen) return;
    m_Preview->SetPovrayPath(*chosen);
    if (!m_Preview->PovrayAvailable()) {
        m_prompts.Show(this, PromptMessage{PromptMessage::Kind::Warning, QStringLiteral("Cupolith"),
                                           QStringLiteral("\"%1\" is not a program that can be run.").arg(*chosen),
                                           QStringLiteral("Render stays off until POV-Ray is found.")});
    }
}

}  // namespace cupolith
