// The window's controls for the field table's rows: the window's own table
// fits, and a table that does not is refused with the field and the control
// named, before any control is built.
#include "ui/field_controls.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "params/dome_fields.h"
#include "ui/dialog_template.h"

namespace cupolith {

namespace {

// The form without arguments looks at the window's own tables and answers nullopt when they fit.
// The refusal cases further down start from copies of the same tables, so a misfit here would
// upset them too.
TEST(FieldControls, TheWindowsTableFitsItsTemplateAndTheRows) { EXPECT_EQ(FieldControlsProblem(), std::nullopt); }

TEST(FieldControls, EveryControlBelongsToOneField) {
    std::set<int> controls;
    // insert() reports false in second when the id is already in the set, so a shared control
    // fails at the second field that names it.
    for (const FieldControl& entry : FieldControls()) EXPECT_TRUE(controls.insert(entry.control).second) << entry.label;
}

TEST(FieldControls, TheWindowReadsInItsOwnOrder) {
    // The ids are joined into one string so that a failure shows the whole order at once. The 20
    // ids expected here also fix NextStep() below at 21.
    std::string order;
    for (const ReadField& read : FieldsInReadingOrder()) order += std::to_string(read.control) + " ";
    EXPECT_EQ(order,
              "1009 1027 1032 1019 1010 1023 1015 1031 1017 1003 1012 1028 1025 1021 1001 1014 1006 1033 1036 1037 ");
}

TEST(FieldControls, RowsTheWindowDoesNotShowHaveNoControl) {
    // 0 is the answer for a row without a control. These rows stay in the field table all the
    // same, which the case "a kept field shown" relies on.
    for (auto member : {&CDomeShape::m_SizeMm, &CDomeShape::m_MeridianStart, &CDomeShape::m_ParallelEnd})
        EXPECT_EQ(ControlOf(FieldOf(member)), 0) << FieldOf(member).label;
    EXPECT_EQ(ControlOf(FieldOf(&CDomeShape::m_Sides)), 1001);
    // The slope list has a control, 1005, that is missing from the reading order above: being
    // shown and being read with the fields are separate things.
    EXPECT_EQ(ControlOf(FieldOf(&CDomeShape::m_SlopeIndex)), 1005);
}

// The step after the window's last, and a control id that its template
// leaves free (the test makes sure).
int NextStep() { return static_cast<int>(FieldsInReadingOrder().size()) + 1; }
constexpr int kFree = 1099;

// The window's tables with a change: the checker reads the rows' labels and
// kinds only, so a test row may borrow any member.
struct Tables {
    std::vector<FieldControl> table;
    std::vector<DomeField> rows;
    std::vector<TemplateControl> controls;
    // The copied pointers still lead to the window's own rows, not to the copies in `rows`;
    // AddProbe adds one that leads into `rows`. A copy of this struct would keep that pointer into
    // the first one's vector, so the cases change a Tables in place, by reference.
    std::vector<const DomeField*> checkOrder;

    Tables()
        : table(FieldControls().begin(), FieldControls().end()),
          rows(DomeFields().begin(), DomeFields().end()),
          controls(MainDialogTemplate().begin(), MainDialogTemplate().end()),
          checkOrder(FieldsInCheckOrder().begin(), FieldsInCheckOrder().end()) {
        // Pointers into a vector that grows would not last.
        rows.reserve(rows.size() + 4);
        checkOrder.reserve(checkOrder.size() + 4);
    }

    // A new number row "Probe", read last and checked last, as the README's
    // walk-through adds its field; `kind` for a row of another kind.
    void AddProbe(int control, int readStep = NextStep(), FieldKind kind = FieldKind::Number) {
        rows.push_back({.label = "Probe", .kind = kind, .member = &CDomeShape::m_Height, .inBlock = false});
        table.push_back({.label = "Probe", .control = control, .readStep = readStep});
        // The address stays good because the constructor reserved room for four more rows and a
        // case adds one at most. A probe of kind Switch is neither count nor number and stays out
        // of the check order.
        if (IsCountOrNumber(kind)) checkOrder.push_back(&rows.back());
    }
    void AddTemplateField(int id) { controls.push_back({id, ControlKind::Field, "", {190, 258, 50, 12}, nullptr}); }
    // Gives a reference, so a case can change the entry where it stands. The label must be one the
    // table has: the search result is dereferenced without a test for the end.
    FieldControl& Entry(std::string_view label) {
        return *std::find_if(table.begin(), table.end(), [&](const FieldControl& e) { return e.label == label; });
    }

    // Hands all four changed tables to the checker, so a case never touches the window's own.
    std::optional<std::string> Problem() const { return FieldControlsProblem(table, rows, controls, checkOrder); }
};

// `change` is applied to a fresh Tables, and `message` is compared whole, so a change of wording
// in the checker has to be made here too.
struct RefusalCase {
    const char* what;
    std::function<void(Tables&)> change;
    std::optional<std::string> message;  // nothing: accepted
};

std::vector<RefusalCase> Cases() {
    const std::string free = std::to_string(kFree);
    const std::string next = std::to_string(NextStep());
    // With 20 fields read, this ends as "and 21 is next."
    const std::string steps = "; the steps run from 1 without gaps or repeats, and " + next + " is next.";
    return {
        {"the window's own", [](Tables&) {}, std::nullopt},
        {"a new field with its control",
         [](Tables& t) {
             // Probe and template field together are accepted. The later cases that add both
             // therefore fail for the one thing they do differently.
             t.AddProbe(kFree);
             t.AddTemplateField(kFree);
         },
         std::nullopt},
        // The walk-through stopped before the template: the window would
        // reach for a control it never built.
        {"a control the template lacks", [](Tables& t) { t.AddProbe(kFree); },
         "The field Probe names control " + free + ", which the window's template does not have."},
        {"a label no row has",
         [](Tables& t) {
             // The entry goes into the window's table alone. No row carries this label, so the
             // checker cannot pair the two.
             t.table.push_back({.label = "Prboe", .control = kFree, .readStep = NextStep()});
             t.AddTemplateField(kFree);
         },
         "The window shows a field \"Prboe\", which the field table has no row for."},
        {"a button for a number", [](Tables& t) { t.AddProbe(1); },
         "The field Probe needs a text field, but control 1 is a push button."},
        {"a text field for a switch",
         [](Tables& t) {
             // As a switch the probe needs a check box, while AddTemplateField supplies a text
             // field under the same id.
             t.AddProbe(kFree, NextStep(), FieldKind::Switch);
             t.AddTemplateField(kFree);
         },
         "The field Probe needs a check box, but control " + free + " is a text field."},
        {"a kept field shown",
         [](Tables& t) {
             // This label has a row, unlike "Prboe" above, but it is one of the rows that
             // ControlOf answers with 0.
             t.table.push_back({.label = "Meridian start", .control = kFree, .readStep = NextStep()});
             t.AddTemplateField(kFree);
         },
         "The field Meridian start is shown nowhere, yet the window names control " + free + " for it."},
        {"one control for two fields", [](Tables& t) { t.AddProbe(1036); },
         "Control 1036 is named for two fields, Thickness and Probe."},
        {"one field twice",
         [](Tables& t) {
             // Twist already has its own control. The second entry takes a free one, so that the
             // field is what repeats and not the control.
             t.table.push_back({.label = "Twist", .control = kFree, .readStep = NextStep()});
             t.AddTemplateField(kFree);
         },
         "The window shows the field Twist twice."},
        {"a list read with the fields", [](Tables& t) { t.Entry("Base").readStep = NextStep(); },
         "The list of Base is not read with the fields, yet has reading step " + next + "."},
        {"a field not read",
         [](Tables& t) {
             // Step 0 stands for "not read with the fields". That suits a list such as Base, whose
             // case above is refused for having a step, but not a number.
             t.AddProbe(kFree, 0);
             t.AddTemplateField(kFree);
         },
         "The field Probe has no reading step."},
        {"a step taken twice",
         [](Tables& t) {
             // Step 20 already belongs to the window's last field, so the probe repeats it.
             t.AddProbe(kFree, NextStep() - 1);
             t.AddTemplateField(kFree);
         },
         "The field Probe has reading step " + std::to_string(NextStep() - 1) + steps},
        {"a step left out",
         [](Tables& t) {
             // Step 22 would leave 21 empty.
             t.AddProbe(kFree, NextStep() + 1);
             t.AddTemplateField(kFree);
         },
         "The field Probe has reading step " + std::to_string(NextStep() + 1) + steps},
        {"a spin range without a spin button",
         [](Tables& t) {
             t.AddProbe(kFree);
             // The range is set on the entry AddProbe has just put last; the template gets the
             // text field but no spin button.
             t.table.back().spin = CountRange{1, 9};
             t.AddTemplateField(kFree);
         },
         "The field Probe has a spin range, but no spin button follows its field " + free + " in the template."},
        {"a spin button without a range",
         [](Tables& t) {
             t.AddProbe(kFree);
             t.AddTemplateField(kFree);
             // Pushed straight after the field because a spin button belongs to the field it
             // follows in the template. It also starts at 240, where the field's 190 + 50 ends.
             t.controls.push_back({kFree + 1, ControlKind::Spin, "", {240, 258, 11, 14}, nullptr});
         },
         "The spin button " + std::to_string(kFree + 1) + " of field " + free +
             " has no range: the field Probe gives none."},
        {"a number the record check leaves out",
         [](Tables& t) {
             t.AddProbe(kFree);
             t.AddTemplateField(kFree);
             // AddProbe put the probe last in the check order, so this takes out the probe and
             // leaves the window's own rows in place.
             t.checkOrder.pop_back();
         },
         "The window reads Probe, which the record check does not take: the check order "
         "(params/dome_fields.cpp) lacks it."},
        {"the window's order against the check's",
         [](Tables& t) { std::swap(t.Entry("Height").readStep, t.Entry("Sides").readStep); },
         "The window reads Sides where the record check takes Height: their orders differ."},
        {"a check of a field the window does not read",
         [](Tables& t) { t.checkOrder.push_back(&FieldOf(&CDomeShape::m_SizeMm)); },
         "The record check takes Size, which the window does not read."},
    };
}

TEST(FieldControls, ATableThatDoesNotFitIsRefusedWithTheFieldNamed) {
    // If the template used this id, the case "a control the template lacks" would lack nothing.
    // The assertion stops the test before such cases can mislead.
    for (const TemplateControl& control : MainDialogTemplate()) ASSERT_NE(control.id, kFree);
    for (const RefusalCase& c : Cases()) {
        // Fresh for each case, so that one change does not carry over into the next.
        Tables tables;
        c.change(tables);
        EXPECT_EQ(tables.Problem(), c.message) << c.what;
    }
}

}  // namespace

}  // namespace cupolith
