// The window's part of the field table (params/dome_fields.h): for each
// row the window shows, its control in the template
// (ui/dialog_template.cpp), its place in the window's reading of its
// fields and the range of its spin button. The rows know nothing of the
// window; this table ties them to it, and the window checks the tie before
// it builds a control, so that a row and its control that do not meet are
// named in a message rather than found missing at the first click.
#pragma once

#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "geometry/dome_shape.h"
#include "params/dome_fields.h"
#include "ui/dialog_template.h"

namespace cupolith {

struct FieldControl {
    std::string_view label;            // the row's label
    int control;                       // its field, box or list in the template
    int readStep = 0;                  // its place in the reading of the fields; 0 for a list, which is not read
    std::optional<CountRange> spin{};  // the range of the spin button after its field
};

// The window's own table.
std::span<const FieldControl> FieldControls();

// The first thing that keeps `table` from tying `rows` to the template's
// `controls`, in words that name the field and the control; nothing when
// they fit. They fit when every entry names a row once and a control of the
// template once, of a kind that shows the row (a text field for a count, a
// number or the name, a check box for a switch, a list for a catalogue
// entry); the lists have no reading step and the others have steps from 1
// up, one each; a spin range goes with a spin button after the field in the
// template and a spin button with a range; and the window reads the rows of
// `checkOrder`, and no other count or number, in that order, so that it
// refuses first the value that the record check names first.
std::optional<std::string> FieldControlsProblem(std::span<const FieldControl> table, std::span<const DomeField> rows,
                                                std::span<const TemplateControl> controls,
                                                std::span<const DomeField* const> checkOrder);

// The same for the window's table, the field table, the main window's
// template and the record check's order.
std::optional<std::string> FieldControlsProblem();

// What the window throws when it cannot be built: the message says why.
class WindowNotBuilt : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A row the window reads, with its control.
struct ReadField {
    const DomeField* field;
    int control;
};

// The rows the window reads, in the order in which it reads them: the
// order decides which refused value is named first, and which values are
// taken before it.
std::span<const ReadField> FieldsInReadingOrder();

// The window's control of a row; 0 for a row the window does not show.
int ControlOf(const DomeField& field);

// The range of the spin button of a row's field, if it has one.
std::optional<CountRange> SpinRangeOf(const DomeField& field);

// Copies what the window's fields hold into the record, as Generate and
// Save do: every count, number and switch the window shows, the totals
// excepted (the count handlers keep them in the record already); then
// selects the shape functions.
void FieldsToRecord(const CDomeShape& fields, CDomeShape& shape);

// The copy after a load: every value the window shows, totals included.
void RecordToFields(const CDomeShape& shape, CDomeShape& fields);

}  // namespace cupolith
