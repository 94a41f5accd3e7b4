// The live preview of the main window: every list choice, check box and
// field feeds it as the user edits, read quietly from the field texts so
// that neither a message box nor a focus change interrupts the typing, and
// the dialog's members and record stay exactly as its change handlers leave
// them.
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "render/povray.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/field_controls.h"
#include "ui/generator_dlg.h"
#include "ui/preview/preview_pane.h"
#include "ui/user_prompts.h"
#include "ui/window_page.h"

namespace cupolith {

namespace {

// Save picture...: where the user says, through the window's prompts.
void SavePreviewPicture(QWidget* owner, UserPrompts& prompts, const PreviewPane& pane) {
    const FileChoice choice{FileChoice::Kind::Save,
                            pane.PictureFileName(),
                            QStringLiteral("png"),
                            {QStringLiteral("PNG picture (*.png)"), QStringLiteral("All Files (*)")},
                            QString()};
    const auto chosen = prompts.ChooseFile(owner, choice);
    if (!chosen) return;
    if (const auto error = pane.SavePicture(*chosen)) {
        prompts.Show(owner, PromptMessage{PromptMessage::Kind::Warning, QStringLiteral("Cupolith"),
                                          QStringLiteral("The picture could not be saved."), *error});
    }
}

}  // namespace

void CGeneratorDlg::CreatePreview() {
    const DialogUnits units(font());
    // The window grows to the right by the pane; the controls keep their
    // places and the height they gave the window. The page places the pane.
    setFixedSize(units.ToPixelsX(kWindowWidthUnits), height());
    m_Preview = new PreviewPane(m_Page);
    m_Preview->setObjectName(QStringLiteral("preview"));
    m_Page->SetPreview(m_Preview);

    auto* povray = new QPushButton(QStringLiteral("&POV-Ray..."), m_Preview);
    povray->setObjectName(QStringLiteral("povrayButton"));
    povray->setAutoDefault(false);
    povray->setToolTip(
        QStringLiteral("Choose the POV-Ray program that Render runs, when it is not on the search "
                       "path (the environment variable CUPOLITH_POVRAY names it too)"));
    connect(povray, &QPushButton::clicked, this, &CGeneratorDlg::OnChoosePovray);
    m_Preview->AddTool(povray);
    connect(m_Preview, &PreviewPane::savePictureRequested, this,
            [this] { SavePreviewPicture(this, m_prompts, *m_Preview); });
    // Not even a click on the pane takes the focus from the field the user
    // is typing into, and Enter there keeps running Generate; its buttons
    // take the focus from the keyboard only (ui/preview/preview_pane.h).
    m_Preview->setFocusPolicy(Qt::NoFocus);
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
    m_PreviewFields = m_Fields;
    ShowPreviewNow();
}

void CGeneratorDlg::ShowPreviewNow() {
    m_Preview->SetDomeName(static_cast<QLineEdit*>(Control(1031))->text());
    m_Preview->ShowShape(PreviewShape());
}

void CGeneratorDlg::OnPreviewChange() {
    if (!m_bReady) return;
    m_Preview->ScheduleUpdate(PreviewShape());
    ShowTitle();
}

CDomeShape CGeneratorDlg::PreviewShape() {
    CDomeShape typed = m_PreviewFields;
    for (const ReadField& read : FieldsInReadingOrder()) {
        const DomeField& field = *read.field;
        QWidget* control = Control(read.control);
        if (auto* box = qobject_cast<QCheckBox*>(control); box && field.kind == FieldKind::Switch) {
            SetChecked(field, box->isChecked(), m_PreviewFields);
        } else if (auto* text = qobject_cast<QLineEdit*>(control); text && field.kind != FieldKind::Name) {
            // A text the window would refuse leaves the last good value.
            if (ReadFieldText(field, text->text().toStdString(), typed) == FieldReading::Taken)
                CopyField(field, typed, m_PreviewFields);
        }
    }
    // The copy Generate makes, over the record the list handlers keep, with
    // the totals as the count handlers keep them: the factors' products
    // while the wire frame is on, the typed totals while it is off.
    CDomeShape shape = m_Shape;
    FieldsToRecord(m_PreviewFields, shape);
    TakeTotals(m_PreviewFields, shape);
    return shape;
}

void CGeneratorDlg::OnChoosePovray() {
    const FileChoice choice{FileChoice::Kind::Open,
                            QString(),
                            QString(),
                            {QStringLiteral("POV-Ray (povray*)"), QStringLiteral("All Files (*)")},
                            QString()};
    const auto chosen = m_prompts.ChooseFile(this, choice);
    if (!chosen) return;
    m_Preview->SetPovrayPath(*chosen);
    if (m_Preview->PovrayAvailable()) RememberPovray(*chosen);
    if (!m_Preview->PovrayAvailable()) {
        m_prompts.Show(this, PromptMessage{PromptMessage::Kind::Warning, QStringLiteral("Cupolith"),
                                           QStringLiteral("\"%1\" is not a program that can be run.").arg(*chosen),
                                           QStringLiteral("Render stays off until POV-Ray is found.")});
    }
}

}  // namespace cupolith
