// The window's data exchange: moving each field's value into its member
// (reading, with parsing and range checks) or each member into its field
// (refreshing). A failed check tells the user, puts the focus on the field
// with its whole text selected and ends the exchange; the members read
// before it keep their new values.
#pragma once

#include <QString>
#include <cstdint>

#include "params/limits.h"

class QCheckBox;
class QLineEdit;
class QWidget;

namespace cupolith {

class UserPrompts;

class CDataExchange {
public:
    CDataExchange(QWidget* dialog, bool saveAndValidate, UserPrompts& prompts);

    // true: fields to members, with checks; false: members to fields.
    const bool m_bSaveAndValidate;

    // The field that the next range check refers to.
    void PrepareEditCtrl(QLineEdit* field) { m_lastField = field; }

    // Tells the user, selects the field and ends the exchange.
    [[noreturn]] void Fail(const QString& message);

private:
    QWidget* m_dialog;
    UserPrompts& m_prompts;
    QLineEdit* m_lastField = nullptr;
};

// Thrown by Fail to end the exchange; UpdateData catches it.
struct DataExchangeFailed {};

void DDX_Check(CDataExchange& dx, QCheckBox* box, int& value);
void DDX_Text(CDataExchange& dx, QLineEdit* field, std::uint32_t& value);
void DDX_Text(CDataExchange& dx, QLineEdit* field, double& value);
void DDX_Text(CDataExchange& dx, QLineEdit* field, QString& value);
void DDV_MinMaxUInt(CDataExchange& dx, std::uint32_t value, CountRange range);
void DDV_MinMaxDouble(CDataExchange& dx, double value, NumberRange range);

// Shows text in a field unless it already does, without raising the
// field's change signal.
void SetFieldText(QLineEdit* field, const QString& text);

}  // namespace cupolith
