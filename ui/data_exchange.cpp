/*
 * One DDX call per control serves both directions, chosen by m_bSaveAndValidate. The text
 * exchanges first register their field with PrepareEditCtrl, so that Fail knows where to put the
 * focus; Fail then throws, which skips the exchanges still to come.
 */
#include "ui/data_exchange.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/user_prompts.h"

namespace cupolith {

CDataExchange::CDataExchange(QWidget* dialog, bool saveAndValidate, UserPrompts& prompts)
    : m_bSaveAndValidate(saveAndValidate), m_dialog(dialog), m_prompts(prompts) {}

void CDataExchange::Fail(const QString& message) {
    m_prompts.Show(m_dialog, PromptMessage{PromptMessage::Kind::Warning, QStringLiteral("Cupolith"), message, {}});
    // Null when no text field came before; a check box does not register itself, so the focus
    // would go to the text field before it.
    if (m_lastField) {
        m_lastField->setFocus(Qt::OtherFocusReason);
        m_lastField->selectAll();
    }
    throw DataExchangeFailed{};
}

void SetFieldText(QLineEdit* field, const QString& text) {
    // Setting equal text again would still move the cursor and clear the undo history.
    if (field->text() == text) return;
    const QSignalBlocker quiet(field);
    field->setText(text);
}

void DDX_Check(CDataExchange& dx, QCheckBox* box, const DomeField& field, CDomeShape& shape) {
    if (dx.m_bSaveAndValidate) {
        SetChecked(field, box->isChecked(), shape);
    } else if (const bool checked = ShowsChecked(field, shape); box->isChecked() != checked) {
        // Blocked so that a refresh is not taken for a click by the user.
        const QSignalBlocker quiet(box);
        box->setChecked(checked);
    }
}

void DDX_Field(CDataExchange& dx, QLineEdit* control, const DomeField& field, CDomeShape& shape) {
    dx.PrepareEditCtrl(control);
    if (!dx.m_bSaveAndValidate) return SetFieldText(control, QString::fromStdString(FieldText(field, shape)));
    switch (ReadFieldText(field, control->text().toStdString(), shape)) {
        case FieldReading::Taken: return;
        case FieldReading::NotANumber:
            // Fail never returns, so this case cannot run on into the next.
            dx.Fail(field.kind == FieldKind::Number ? QStringLiteral("Please enter a number.")
                                                    : QStringLiteral("Please enter an integer."));
        case FieldReading::OutOfRange:
            dx.Fail(QStringLiteral("Please enter %1.").arg(QString::fromStdString(AcceptedText(field))));
    }
}

void DDX_Text(CDataExchange& dx, QLineEdit* field, QString& value) {
    dx.PrepareEditCtrl(field);
    if (dx.m_bSaveAndValidate)
        value = field->text();
    else
        SetFieldText(field, value);
}

}  // namespace cupolith
