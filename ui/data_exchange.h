// The window's data exchange: moving each field's value into its member
// (reading, with parsing and range checks) or each member into its field
// (refreshing). A failed check tells the user, puts the focus on the field
// with its whole text selected and ends the exchange; the members read
// before it keep their new values.
#pragma once

#include <QString>

#include "params/dome_fields.h"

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

// A switch of the record as a check box.
void DDX_Check(CDataExchange& dx, QCheckBox* box, const DomeField& field, CDomeShape& shape);
// A count or number of the record as a text field, range-checked when read:
// a number that parses but lies outside is kept as typed.
void DDX_Field(CDataExchange& dx, QLineEdit* control, const DomeField& field, CDomeShape& shape);
void DDX_Text(CDataExchange& dx, QLineEdit* field, QString& value);

// Shows text in a field unless it already does, without raising the
// field's change signal.
void SetFieldText(QLineEdit* field, const QString& text);

}  // namespace cupolith
