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

TEST(FieldControls, TheWindowsTableFitsItsTemplateAndTheRows) { EXPECT_EQ(FieldControlsProblem(), std::nullopt); }

TEST(FieldControls, EveryControlBelongsToOneField) {
    std::set<int> controls;
    for (const FieldControl& entry : FieldControls()) EXPECT_TRUE(controls.insert(entry.control).second) << entry.label;
}

TEST(FieldControls, TheWindowReadsInItsOwnOrder) {
    std::string order;
    for (const ReadField& read : FieldsInReadingOrder()) order += std::to_string(read.control) + " ";
    EXPECT_EQ(order, "1009 1027 1032 1019 1010 1023 1015 1031 1017 1003 1012 1028 1025 1021 1001 1014 1006 1033 1036 ");
}

TEST(FieldControls, RowsTheWindowDoesNotShowHaveNoControl) {
    for (auto member : {&CDomeShape::m_SizeMm, &CDomeShape::m_MeridianStart, &CDomeShape::m_ParallelEnd})
        EXPECT_EQ(ControlOf(FieldOf(member)), 0) << FieldOf(member).label;
    EXPECT_EQ(ControlOf(FieldOf(&CDomeShape::m_Sides)), 1001);
    EXPECT_EQ(ControlOf(FieldOf(&CDomeShape::m_SlopeIndex)), 1005);
}

// The window's tables with a change: the checker reads the rows' labels and
// kinds only, so a test row may borrow any member.
struct Tables {
    std::vector<FieldControl> table;
    std::vector<DomeField> rows;
    std::vector<TemplateControl> controls;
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

    // A number row "Lift", read last and checked last, as the README's
    // walk-through adds it; `kind` for a row of another kind.
    void AddLift(int control, int readStep = 20, FieldKind kind = FieldKind::Number) {
        rows.push_back({.label = "Lift", .kind = kind, .member = &CDomeShape::m_Height, .inBlock = false});
        table.push_back({.label = "Lift", .control = control, .readStep = readStep});
        if (IsCountOrNumber(kind)) checkOrder.push_back(&rows.back());
    }
    void AddTemplateField(int id) { controls.push_back({id, ControlKind::Field, "", {190, 258, 50, 12}, nullptr}); }
    FieldControl& Entry(std::string_view label) {
        return *std::find_if(table.begin(), table.end(), [&](const FieldControl& e) { return e.label == label; });
    }

    std::optional<std::string> Problem() const { return FieldControlsProblem(table, rows, controls, checkOrder); }
};

struct RefusalCase {
    const char* what;
    std::function<void(Tables&)> change;
    const char* message;  // nullptr: accepted
};

const RefusalCase kCases[] = {
    {"the window's own", [](Tables&) {}, nullptr},
    {"a new field with its control",
     [](Tables& t) {
         t.AddLift(1037);
         t.AddTemplateField(1037);
     },
     nullptr},
    // The walk-through stopped before the template: the window would reach
    // for a control it never built.
    {"a control the template lacks", [](Tables& t) { t.AddLift(1037); },
     "The field Lift names control 1037, which the window's template does not have."},
    {"a label no row has",
     [](Tables& t) {
         t.table.push_back({.label = "Lfit", .control = 1037, .readStep = 20});
         t.AddTemplateField(1037);
     },
     "The window shows a field \"Lfit\", which the field table has no row for."},
    {"a button for a number", [](Tables& t) { t.AddLift(1); },
     "The field Lift needs a text field, but control 1 is a push button."},
    {"a text field for a switch",
     [](Tables& t) {
         t.AddLift(1037, 20, FieldKind::Switch);
         t.AddTemplateField(1037);
     },
     "The field Lift needs a check box, but control 1037 is a text field."},
    {"a kept field shown",
     [](Tables& t) {
         t.table.push_back({.label = "Meridian start", .control = 1037, .readStep = 20});
         t.AddTemplateField(1037);
     },
     "The field Meridian start is shown nowhere, yet the window names control 1037 for it."},
    {"one control for two fields", [](Tables& t) { t.AddLift(1036); },
     "Control 1036 is named for two fields, Thickness and Lift."},
    {"one field twice",
     [](Tables& t) {
         t.table.push_back({.label = "Twist", .control = 1037, .readStep = 20});
         t.AddTemplateField(1037);
     },
     "The window shows the field Twist twice."},
    {"a list read with the fields", [](Tables& t) { t.Entry("Base").readStep = 20; },
     "The list of Base is not read with the fields, yet has reading step 20."},
    {"a field not read",
     [](Tables& t) {
         t.AddLift(1037, 0);
         t.AddTemplateField(1037);
     },
     "The field Lift has no reading step."},
    {"a step taken twice",
     [](Tables& t) {
         t.AddLift(1037, 19);
         t.AddTemplateField(1037);
     },
     "The field Lift has reading step 19; the steps run from 1 without gaps or repeats, and 20 is next."},
    {"a step left out",
     [](Tables& t) {
         t.AddLift(1037, 21);
         t.AddTemplateField(1037);
     },
     "The field Lift has reading step 21; the steps run from 1 without gaps or repeats, and 20 is next."},
    {"a spin range without a spin button",
     [](Tables& t) {
         t.AddLift(1037);
         t.table.back().spin = CountRange{1, 9};
         t.AddTemplateField(1037);
     },
     "The field Lift has a spin range, but no spin button follows its field 1037 in the template."},
    {"a spin button without a range",
     [](Tables& t) {
         t.AddLift(1037);
         t.AddTemplateField(1037);
         t.controls.push_back({1038, ControlKind::Spin, "", {240, 258, 11, 14}, nullptr});
     },
     "The spin button 1038 of field 1037 has no range: the field Lift gives none."},
    {"a number the record check leaves out",
     [](Tables& t) {
         t.AddLift(1037);
         t.AddTemplateField(1037);
         t.checkOrder.pop_back();
     },
     "The window reads Lift, which the record check does not take: the check order (params/dome_fields.cpp) lacks "
     "it."},
    {"the window's order against the check's",
     [](Tables& t) { std::swap(t.Entry("Height").readStep, t.Entry("Sides").readStep); },
     "The window reads Sides where the record check takes Height: their orders differ."},
    {"a check of a field the window does not read",
     [](Tables& t) { t.checkOrder.push_back(&FieldOf(&CDomeShape::m_SizeMm)); },
     "The record check takes Size, which the window does not read."},
};

TEST(FieldControls, ATableThatDoesNotFitIsRefusedWithTheFieldNamed) {
    for (const RefusalCase& c : kCases) {
        Tables tables;
        c.change(tables);
        const std::optional<std::string> problem = tables.Problem();
        if (c.message == nullptr) {
            EXPECT_EQ(problem, std::nullopt) << c.what;
        } else {
            EXPECT_EQ(problem, std::optional<std::string>(c.message)) << c.what;
        }
    }
}

}  // namespace

}  // namespace cupolith
