/*
 * Ties each row of the field table to a control of the window, a place in the reading order and,
 * where it has one, a spin range. Labels join an entry to its row and ids join it to the template,
 * so a typing slip in either compiles; FieldControlsProblem finds such slips and returns the first
 * as a sentence. The same steps drive the copying between the fields and the record, through
 * FieldsInReadingOrder. The lists have no step and take no part in either.
 */
#include "ui/field_controls.h"

#include <algorithm>
#include <vector>

namespace cupolith {

namespace {

// The spin buttons step within narrower ranges than the fields accept.
constexpr CountRange kSidesSpin{3, 150};  // wraps around (the template says so)
// The main counts step down to 1 at the least, while the secondary ones may be stepped to 0.
constexpr CountRange kCountSpin{1, 250};
constexpr CountRange kSecondarySpin{0, 250};

// In the order of the field table's rows. The reading steps are the order
// of the window's data exchange, which follows neither the rows nor the
// template.
constexpr FieldControl kFieldControls[] = {
    {.label = "Name", .control = 1031, .readStep = 8},
    {.label = "Base", .control = 1000},
    {.label = "Slope", .control = 1005},
    {.label = "Window", .control = 1008},
    {.label = "Sides", .control = 1001, .readStep = 15, .spin = kSidesSpin},
    {.label = "Parameter", .control = 1003, .readStep = 10},
    {.label = "Twist", .control = 1006, .readStep = 17},
    {.label = "Height", .control = 1010, .readStep = 5},
    {.label = "Per Side", .control = 1012, .readStep = 11},
    {.label = "Inverse", .control = 1009, .readStep = 1},
    {.label = "Wire", .control = 1033, .readStep = 18},
    {.label = "Main Meridian", .control = 1019, .readStep = 4, .spin = kCountSpin},
    {.label = "Secondary Meridian", .control = 1021, .readStep = 14, .spin = kSecondarySpin},
    {.label = "Main Parallel", .control = 1023, .readStep = 6, .spin = kCountSpin},
    {.label = "Secondary Parallel", .control = 1025, .readStep = 13, .spin = kSecondarySpin},
    {.label = "Main diagonal", .control = 1027, .readStep = 2},
    {.label = "Secondary diagonal", .control = 1028, .readStep = 12},
    {.label = "Face", .control = 1032, .readStep = 3},
    {.label = "Smooth", .control = 1014, .readStep = 16},
    {.label = "Meridian", .control = 1015, .readStep = 7, .spin = kCountSpin},
    {.label = "Parallel", .control = 1017, .readStep = 9, .spin = kCountSpin},
    {.label = "Thickness", .control = 1036, .readStep = 19},
    {.label = "Foot", .control = 1037, .readStep = 20},
};

// Gives the first row with the label, or null. The pointer leads into the caller's rows and lasts
// as long as they do.
const DomeField* RowLabelled(std::span<const DomeField> rows, std::string_view label) {
    for (const DomeField& row : rows)
        if (row.label == label) return &row;
    return nullptr;
}

// Null for a row that the window does not show; ControlOf and SpinRangeOf turn that into 0 and no
// range.
const FieldControl* EntryOf(const DomeField& field) {
    for (const FieldControl& entry : kFieldControls)
        if (entry.label == field.label) return &entry;
    return nullptr;
}

bool IsSpin(ControlKind kind) { return kind == ControlKind::Spin || kind == ControlKind::WrappingSpin; }

const char* KindText(ControlKind kind) {
    switch (kind) {
        case ControlKind::List: return "a list";
        case ControlKind::GroupBox: return "a group box";
        case ControlKind::Label: return "a label";
        case ControlKind::Field: return "a text field";
        case ControlKind::Spin:
        case ControlKind::WrappingSpin: return "a spin button";
        case ControlKind::CheckBox:
        case ControlKind::LeftTextCheckBox: return "a check box";
        case ControlKind::Button: return "a push button";
    }
    return "a control";
}

// The kind of control that shows a row; nothing for a row shown nowhere.
std::optional<ControlKind> KindShowing(FieldKind kind) {
    switch (kind) {
        case FieldKind::Entry: return ControlKind::List;
        case FieldKind::Switch: return ControlKind::CheckBox;
        case FieldKind::Kept: return std::nullopt;
        default: return ControlKind::Field;
    }
}

// KindShowing asks for a plain check box for every switch, so the kind with its text on the left
// must be accepted here too.
bool Shows(ControlKind control, ControlKind wanted) {
    if (wanted == ControlKind::CheckBox)
        return control == ControlKind::CheckBox || control == ControlKind::LeftTextCheckBox;
    return control == wanted;
}

// The spin button that the window attaches to a text field: the first one
// after it in the template, before the next text field.
const TemplateControl* SpinAfter(std::span<const TemplateControl> controls, const TemplateControl& field) {
    // The field must be an element of this very span, since its index comes from the distance
    // between the two addresses.
    const std::size_t at = static_cast<std::size_t>(&field - controls.data());
    // From field 1015 the next row is spin 1016, which is returned. From 1010 the next row is
    // field 1012, which ends the search with null. Without that stop a field that has no spin
    // button would claim the one of a later field.
    for (std::size_t i = at + 1; i < controls.size() && controls[i].kind != ControlKind::Field; ++i)
        if (IsSpin(controls[i].kind)) return &controls[i];
    return nullptr;
}

std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string Id(int id) { return std::to_string(id); }

// What is wrong with one entry on its own, and with its row and control.
std::optional<std::string> EntryProblem(const FieldControl& entry, const DomeField* row,
                                        std::span<const TemplateControl> controls) {
    const std::string name(entry.label);
    // The tests build on each other: a row must be there before its kind can be asked for, and the
    // control must be found before its kind is compared.
    if (row == nullptr)
        return "The window shows a field " + Quoted(entry.label) + ", which the field table has no row for.";
    const std::optional<ControlKind> wanted = KindShowing(row->kind);
    if (!wanted)
        return "The field " + name + " is shown nowhere, yet the window names control " + Id(entry.control) +
               " for it.";
    // Many rows share the id -1, so only positive ids count; an entry that named -1 would
    // otherwise match the first group box.
    const auto control = std::find_if(controls.begin(), controls.end(),
                                      [&](const TemplateControl& c) { return c.id > 0 && c.id == entry.control; });
    if (control == controls.end())
        return "The field " + name + " names control " + Id(entry.control) +
               ", which the window's template does not have.";
    if (!Shows(control->kind, *wanted))
        return "The field " + name + " needs " + KindText(*wanted) + ", but control " + Id(entry.control) + " is " +
               KindText(control->kind) + ".";
    // A list must have step 0 and everything else a positive one. Because ReadEntries drops
    // entries without a step, a field with its step forgotten would never be read and could be
    // noticed only here.
    if (row->kind == FieldKind::Entry && entry.readStep != 0)
        return "The list of " + name + " is not read with the fields, yet has reading step " + Id(entry.readStep) + ".";
    if (row->kind != FieldKind::Entry && entry.readStep <= 0) return "The field " + name + " has no reading step.";
    // Only a text field can own a spin button. For a list or a check box this is null, so a range
    // given to one is reported by the next test.
    const TemplateControl* spin = *wanted == ControlKind::Field ? SpinAfter(controls, *control) : nullptr;
    if (entry.spin && spin == nullptr)
        return "The field " + name + " has a spin range, but no spin button follows its field " + Id(entry.control) +
               " in the template.";
    // The opposite case: the template has a button for the field, but the entry says nothing about
    // how far it steps.
    if (!entry.spin && spin != nullptr)
        return "The spin button " + Id(spin->id) + " of field " + Id(entry.control) + " has no range: the field " +
               name + " gives none.";
    return std::nullopt;
}

// Each entry's own problem, and two entries for one row or one control.
std::optional<std::string> EntriesProblem(std::span<const FieldControl> table, std::span<const DomeField> rows,
                                          std::span<const TemplateControl> controls) {
    for (auto entry = table.begin(); entry != table.end(); ++entry) {
        // An entry's own problem is reported before its clashes with earlier entries. Once this
        // function finds nothing, each entry has a row and no label occurs twice, which
        // CheckOrderProblem relies on.
        if (auto problem = EntryProblem(*entry, RowLabelled(rows, entry->label), controls)) return problem;
        // Comparing with the earlier entries alone meets each pair once and never an entry with
        // itself.
        for (auto earlier = table.begin(); earlier != entry; ++earlier) {
            if (earlier->label == entry->label)
                return "The window shows the field " + std::string(entry->label) + " twice.";
            if (earlier->control == entry->control)
                return "Control " + Id(entry->control) + " is named for two fields, " + std::string(earlier->label) +
                       " and " + std::string(entry->label) + ".";
        }
    }
    return std::nullopt;
}

// The entries that are read, in the order of their steps; the steps alone
// decide it, so two with one step keep the table's order.
std::vector<const FieldControl*> ReadEntries(std::span<const FieldControl> table) {
    // The pointers lead into the caller's table, which must outlive the result.
    std::vector<const FieldControl*> read;
    for (const FieldControl& entry : table)
        if (entry.readStep > 0) read.push_back(&entry);
    std::stable_sort(read.begin(), read.end(),
                     [](const FieldControl* a, const FieldControl* b) { return a->readStep < b->readStep; });
    return read;
}

std::optional<std::string> StepsProblem(const std::vector<const FieldControl*>& read) {
    for (std::size_t i = 0; i < read.size(); ++i) {
        // The list is sorted, so the entry at index i must have step i + 1. With steps 1, 2, 2, 4
        // the third entry has 2 where 3 is next; with 1, 2, 4 it has 4 where 3 is next. One
        // comparison thus finds both repeats and gaps.
        const int next = static_cast<int>(i) + 1;
        if (read[i]->readStep != next)
            return "The field " + std::string(read[i]->label) + " has reading step " + Id(read[i]->readStep) +
                   "; the steps run from 1 without gaps or repeats, and " + Id(next) + " is next.";
    }
    return std::nullopt;
}

// The counts and numbers the window reads must be those the record check
// takes, in its order. Rows are known by their labels, which are unique.
std::optional<std::string> CheckOrderProblem(const std::vector<const FieldControl*>& read,
                                             std::span<const DomeField> rows,
                                             std::span<const DomeField* const> checkOrder) {
    const auto takes = [&](std::string_view label) {
        return std::any_of(checkOrder.begin(), checkOrder.end(),
                           [&](const DomeField* checked) { return checked->label == label; });
    };
    std::size_t next = 0;
    for (const FieldControl* entry : read) {
        // The row is there, as EntriesProblem has run before. The name and the switches are passed
        // over without moving next, so they may stand anywhere among the numbers.
        if (!IsCountOrNumber(RowLabelled(rows, entry->label)->kind)) continue;
        const std::string name(entry->label);
        if (!takes(entry->label))
            return "The window reads " + name +
                   ", which the record check does not take: the check order (params/dome_fields.cpp) lacks it.";
        // The index stays in range: the entries before this one matched the first next places,
        // this label differs from all of theirs, and the test above found it in the check order,
        // so it must lie at next or later.
        if (checkOrder[next]->label != entry->label)
            return "The window reads " + name + " where the record check takes " +
                   std::string(checkOrder[next]->label) + ": their orders differ.";
        ++next;
    }
    // What is left over was matched by no field. If the check takes five numbers and the window
    // reads the first four, next is 4 and the fifth is named.
    if (next < checkOrder.size())
        return "The record check takes " + std::string(checkOrder[next]->label) + ", which the window does not read.";
    return std::nullopt;
}

}  // namespace

std::span<const FieldControl> FieldControls() { return kFieldControls; }

std::optional<std::string> FieldControlsProblem(std::span<const FieldControl> table, std::span<const DomeField> rows,
                                                std::span<const TemplateControl> controls,
                                                std::span<const DomeField* const> checkOrder) {
    // The order of the three checks matters: the later ones presume rows that exist, labels that
    // are unique and steps that are sorted.
    if (auto problem = EntriesProblem(table, rows, controls)) return problem;
    const std::vector<const FieldControl*> read = ReadEntries(table);
    if (auto problem = StepsProblem(read)) return problem;
    return CheckOrderProblem(read, rows, checkOrder);
}

// Checks the program's own tables; the overload above takes them as arguments, so that it can also
// be given faulty ones.
std::optional<std::string> FieldControlsProblem() {
    return FieldControlsProblem(kFieldControls, DomeFields(), MainDialogTemplate(), FieldsInCheckOrder());
}

std::span<const ReadField> FieldsInReadingOrder() {
    // Built at the first call and not changed afterwards, so the returned span stays valid for the
    // rest of the run.
    static const std::vector<ReadField> order = [] {
        std::vector<ReadField> fields;
        // An entry without a row is left out here rather than reported, which is the task of
        // FieldControlsProblem.
        for (const FieldControl* entry : ReadEntries(kFieldControls))
            if (const DomeField* row = RowLabelled(DomeFields(), entry->label)) fields.push_back({row, entry->control});
        return fields;
    }();
    return order;
}

// Returns 0 for a row without a control; the ids in the template are positive, or -1 for none, so
// 0 matches no control.
int ControlOf(const DomeField& field) {
    const FieldControl* entry = EntryOf(field);
    return entry ? entry->control : 0;
}

// No range can mean either that the row is not shown or that its control has no spin button.
std::optional<CountRange> SpinRangeOf(const DomeField& field) {
    const FieldControl* entry = EntryOf(field);
    return entry ? entry->spin : std::nullopt;
}

void FieldsToRecord(const CDomeShape& fields, CDomeShape& shape) {
    // Totals are not carried into the record, though RecordToFields does carry them the other way.
    // The choices of the three lists are not copied in either direction, as they have no reading
    // step.
    for (const ReadField& read : FieldsInReadingOrder())
        if (read.field->kind != FieldKind::Total) CopyField(*read.field, fields, shape);
    // Comes last, when the copied values are all in the record.
    shape.SelectFunctions();
}

void RecordToFields(const CDomeShape& shape, CDomeShape& fields) {
    for (const ReadField& read : FieldsInReadingOrder()) CopyField(*read.field, shape, fields);
}

}  // namespace cupolith
