#include "ui/data_exchange.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/number_text.h"
#include "ui/user_prompts.h"

namespace cupolith {

CDataExchange::CDataExchange(QWidget* dialog, bool saveAndValidate, UserPrompts& prompts)
    : m_bSaveAndValidate(saveAndValidate), m_dialog(dialog), m_prompts(prompts) {}

void CDataExchange::Fail(const QString& message) {
    m_prompts.Show(m_dialog, PromptMessage{PromptMessage::Kind::Warning, QStringLiteral("Cupolith"), message, {}});
    if (m_lastField) {
        m_lastField->setFocus(Qt::OtherFocusReason);
        m_lastField->selectAll();
    }
    throw DataExchangeFailed{};
}

void SetFieldText(QLineEdit* field, const QString& text) {
    if (field->text() == text) return;
    const QSignalBlocker quiet(field);
    field->setText(text);
}

void DDX_Check(CDataExchange& dx, QCheckBox* box, int& value) {
    if (dx.m_bSaveAndValidate) {
        value = box->isChecked() ? 1 : 0;
    } else if (box->isChecked() != (value == 1)) {
        const QSignalBlocker quiet(box);
        box->setChecked(value == 1);
    }
}

void DDX_Text(CDataExchange& dx, QLineEdit* field, std::uint32_t& value) {
    dx.PrepareEditCtrl(field);
    if (!dx.m_bSaveAndValidate) return SetFieldText(field, QString::fromStdString(FormatCount(value)));
    const auto parsed = ParseCount(field->text().toStdString());
    if (!parsed) dx.Fail(QStringLiteral("Please enter an integer."));
    value = *parsed;
}

void DDX_Text(CDataExchange& dx, QLineEdit* field, double& value) {
    dx.PrepareEditCtrl(field);
    if (!dx.m_bSaveAndValidate) return SetFieldText(field, QString::fromStdString(FormatNumber(value)));
    const auto parsed = ParseNumber(field->text().toStdString());
    if (!parsed) dx.Fail(QStringLiteral("Please enter a number."));
    value = *parsed;
}

void DDX_Text(CDataExchange& dx, QLineEdit* field, QString& value) {
    dx.PrepareEditCtrl(field);
    if (dx.m_bSaveAndValidate)
        value = field->text();
    else
        SetFieldText(field, value);
}

void DDV_MinMaxUInt(CDataExchange& dx, std::uint32_t value, CountRange range) {
    if (!dx.m_bSaveAndValidate || (value >= range.min && value <= range.max)) return;
    dx.Fail(QStringLiteral("Please enter an integer between %1 and %2.")
                .arg(QString::fromStdString(FormatCount(range.min)), QString::fromStdString(FormatCount(range.max))));
}

void DDV_MinMaxDouble(CDataExchange& dx, double value, NumberRange range) {
    if (!dx.m_bSaveAndValidate || (value >= range.min && value <= range.max)) return;
    dx.Fail(QStringLiteral("Please enter a number between %1 and %2.")
                .arg(QString::fromStdString(FormatNumber(range.min)), QString::fromStdString(FormatNumber(range.max))));
}

}  // namespace cupolith
