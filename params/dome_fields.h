// Every field of a dome in one table: where the record keeps it, its place
// in the .DOM block, the range the window accepts, the command line's
// options and their help, and whether the preview follows it. The .DOM
// codec, the range check, the command line, the window's data exchange and
// the preview's change test all run over this table, so a field is added to
// the record, given a row here, and used where it really matters (the
// surface, a writer), and nowhere else. The window's controls for the rows
// are its own (ui/field_controls.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "geometry/catalogue.h"
#include "geometry/dome_shape.h"
#include "params/limits.h"

namespace cupolith {

enum class FieldKind {
    Name,    // the dome's name: the .DOM name line, not a record member
    Entry,   // an index into a catalogue: a list in the window
    Count,   // a whole number within `counts`: a text field
    Total,   // a Count that the factors make (params/grid_rules.h)
    Number,  // a finite double within `numbers`: a text field
    Switch,  // 0 or 1 (0.0 or 1.0 for a diagonal): a check box
    Kept,    // kept by the .DOM file, used by no computation, shown nowhere
};

// The kinds that the window reads as text with a range check.
constexpr bool IsCountOrNumber(FieldKind kind) {
    return kind == FieldKind::Count || kind == FieldKind::Total || kind == FieldKind::Number;
}

using FieldMember =
    std::variant<std::monostate, std::int32_t CDomeShape::*, std::uint32_t CDomeShape::*, double CDomeShape::*>;

struct FieldOption {
    std::string_view name;  // "--sides"; empty for none
    std::string_view help;  // without the default, which --help adds
    int helpLine = 0;       // the option's place in --help
};

struct DomeField {
    std::string_view label;  // "Main Meridian": messages, the short-file warning
    FieldKind kind;
    FieldMember member;
    bool inBlock;  // stored in the .DOM block, in the order of the table
    CountRange counts{};
    NumberRange numbers = kAnyNumber;
    Catalogue catalogue = Catalogue::Base;
    FieldOption option{};     // a switch's option that turns it on
    FieldOption offOption{};  // a switch's option that turns it off
    bool preview = false;     // the preview follows it
};

// In the order of the .DOM file: the name line, then the block.
std::span<const DomeField> DomeFields();

// The counts and numbers that a record is checked for (params/record_check.h),
// in the order in which the window reads its fields.
std::span<const DomeField* const> FieldsInCheckOrder();

// The row of a record member.
const DomeField& FieldOf(FieldMember member);

// Copies one field's value from one record to another.
void CopyField(const DomeField& field, const CDomeShape& from, CDomeShape& to);

// The value as the window shows it: counts in decimal, numbers in the
// general format with up to 15 digits.
std::string FieldText(const DomeField& field, const CDomeShape& shape);

enum class FieldReading { Taken, NotANumber, OutOfRange };

// Reads the text of a count, total or number field as the window does:
// blanks around it allowed (params/field_numbers.h). A number that parses is
// stored, in range or not; the result says whether the window accepts it.
FieldReading ReadFieldText(const DomeField& field, std::string_view text, CDomeShape& shape);

// What the field accepts, for messages: "an integer between 3 and 150", "a
// number between -5 and 5", or "a finite number" where no range applies.
std::string AcceptedText(const DomeField& field);

// Whether the field's value in the record is one the window accepts when
// it reads its fields back: within range, and a finite number.
bool Acceptable(const DomeField& field, const CDomeShape& shape);

// The window shows a switch as a checked box only when it is exactly 1, a
// diagonal when it truncates to 1; it reads a box back as 0 or 1.
bool ShowsChecked(const DomeField& field, const CDomeShape& shape);
void SetChecked(const DomeField& field, bool checked, CDomeShape& shape);

// Whether two records give the same picture: the same shape functions and
// the same bits in every field the preview follows.
bool DrawsAlike(const CDomeShape& a, const CDomeShape& b);

}  // namespace cupolith
