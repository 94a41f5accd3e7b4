// The table of fields and the rules on the grid counts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

#include "params/dome_fields.h"
#include "params/grid_rules.h"

using namespace cupolith;

namespace {

// The window knows the rows by their labels (ui/field_controls.h), and has
// a test of its own that each of its controls belongs to one field.
TEST(DomeFields, EveryOptionAndLabelBelongsToOneField) {
    // The sets compare names by their text, and insert gives false as its second value when the
    // text was already there, so the second of two equal names fails and prints itself.
    std::set<std::string_view> options;
    std::set<std::string_view> labels;
    for (const DomeField& field : DomeFields()) {
        EXPECT_TRUE(labels.insert(field.label).second) << field.label;
        for (const FieldOption& option : {field.option, field.offOption}) {
            // An option without a name is left out, because many fields may lack one and the
            // second empty name would count as a duplicate.
            if (!option.name.empty()) {
                EXPECT_TRUE(options.insert(option.name).second) << option.name;
            }
        }
        // A switch can be turned both ways; nothing else has a second option.
        EXPECT_EQ(!field.offOption.name.empty(), field.kind == FieldKind::Switch) << field.label;
    }
}

// A .DOM file carries no checks of its own: every count and number it
// holds must be checked when it is loaded (params/record_check.h).
TEST(DomeFields, EveryCountAndNumberOfTheBlockIsChecked) {
    // The list holds pointers to fields and is searched by address, so the loop must take each
    // field by reference: a copy would have another address and would not be found.
    const auto checked = FieldsInCheckOrder();
    for (const DomeField& field : DomeFields()) {
        if (!field.inBlock || !IsCountOrNumber(field.kind)) continue;
        EXPECT_NE(std::find(checked.begin(), checked.end(), &field), checked.end()) << field.label;
    }
}

TEST(DomeFields, ReadingTextStoresWhatParsesAndSaysWhetherItIsAccepted) {
    // The readings share one shape and build on each other: 7 is stored, then 200, and the text
    // "x" must leave that 200 alone.
    const DomeField& sides = FieldOf(&CDomeShape::m_Sides);
    CDomeShape shape;
    EXPECT_EQ(ReadFieldText(sides, " 7 ", shape), FieldReading::Taken);
    EXPECT_EQ(shape.m_Sides, 7u);
    EXPECT_EQ(ReadFieldText(sides, "200", shape), FieldReading::OutOfRange);
    EXPECT_EQ(shape.m_Sides, 200u);  // kept as typed, as the window keeps it
    EXPECT_EQ(ReadFieldText(sides, "x", shape), FieldReading::NotANumber);
    EXPECT_EQ(shape.m_Sides, 200u);
    const DomeField& twist = FieldOf(&CDomeShape::m_Twist);
    // Twist has no range, so a huge but finite value is taken. 1e999 does not fit a double and
    // therefore counts as no number, not as one out of range.
    EXPECT_EQ(ReadFieldText(twist, "+1e300", shape), FieldReading::Taken);
    EXPECT_EQ(ReadFieldText(twist, "1e999", shape), FieldReading::NotANumber);
    EXPECT_EQ(AcceptedText(sides), "an integer between 3 and 150");
    EXPECT_EQ(AcceptedText(FieldOf(&CDomeShape::m_Height)), "a number between -5 and 5");
    EXPECT_EQ(AcceptedText(twist), "a finite number");
}

TEST(DomeFields, SwitchesShowCheckedOnlyAsOne) {
    const DomeField& inverse = FieldOf(&CDomeShape::m_Inverse);
    const DomeField& diagonal = FieldOf(&CDomeShape::m_MainDiagonal);
    CDomeShape shape;
    for (const auto& [flag, checked] : {std::pair{1, true}, {0, false}, {7, false}, {-1, false}}) {
        shape.m_Inverse = flag;
        EXPECT_EQ(ShowsChecked(inverse, shape), checked) << flag;
    }
    // This flag is a double, and the expected answers are those of dropping the fraction and
    // comparing with 1: 1.9 gives 1, 0.5 gives 0. NAN and 1e300 have no int value, and converting
    // them to int is undefined in C++, so they need an answer of their own.
    for (const auto& [flag, checked] :
         {std::pair{1.0, true}, {1.9, true}, {0.5, false}, {2.0, false}, {NAN, false}, {1e300, false}}) {
        shape.m_MainDiagonal = flag;
        EXPECT_EQ(ShowsChecked(diagonal, shape), checked) << flag;
    }
    // The loops left 1e300 and -1 in the two flags, so both calls have a value to replace.
    SetChecked(diagonal, true, shape);
    EXPECT_EQ(shape.m_MainDiagonal, 1.0);
    SetChecked(inverse, false, shape);
    EXPECT_EQ(shape.m_Inverse, 0);
}

// Forgetting a field here would stop the preview from following it.
TEST(DomeFields, DrawsAlikeSeesEveryFieldThePreviewFollows) {
    const CDomeShape base;
    for (const DomeField& field : DomeFields()) {
        // Entry indices are tried further down, where SelectFunctions follows the change.
        if (field.kind == FieldKind::Name || field.kind == FieldKind::Entry) continue;
        CDomeShape changed = base;
        std::visit(
            [&]<typename M>(M member) {
                // Adding 3 to a fresh copy changes one member at a time, so the result below
                // speaks for that field alone. A field bound to no member holds monostate and
                // changes nothing.
                if constexpr (!std::is_same_v<M, std::monostate>) changed.*member = changed.*member + 3;
            },
            field.member);
        // This checks both ways: a preview field must make the shapes differ, and any other field
        // must not.
        EXPECT_EQ(DrawsAlike(base, changed), !field.preview) << field.label;
    }
    CDomeShape slope = base;
    slope.m_SlopeIndex = 3;
    slope.SelectFunctions();
    EXPECT_FALSE(DrawsAlike(base, slope));
    // An index no entry has selects nothing new: the same picture.
    CDomeShape unknown = base;
    unknown.m_BaseIndex = 14;
    unknown.SelectFunctions();
    EXPECT_TRUE(DrawsAlike(base, unknown));
    CDomeShape negativeZero = base;
    // The default twist is +0.0, which == calls equal to -0.0, so the comparison has to tell the
    // sign as well.
    negativeZero.m_Twist = -0.0;
    EXPECT_FALSE(DrawsAlike(base, negativeZero));
}

TEST(GridRules, TheDefaultTotalsFollowTheFactors) {
    const CDomeShape defaults;
    CDomeShape followed = defaults;
    // A total is main * (secondary + 1): 4 * 5 = 20 meridians and 20 * 2 = 40 parallels. The
    // largest, 65000 * 65001 = 4225065000, still fits 32 unsigned bits but not signed ones.
    TotalsFollowFactors(followed);
    EXPECT_EQ(followed.m_Meridian, defaults.m_Meridian);
    EXPECT_EQ(followed.m_Parallel, defaults.m_Parallel);
    EXPECT_EQ(defaults.m_Meridian, 20u);
    EXPECT_EQ(defaults.m_Parallel, 40u);
    EXPECT_EQ(TotalOf(65000, 65000), 4225065000u);
}

TEST(GridRules, ATypedTotalBecomesTheMainCount) {
    CDomeShape shape;
    // With the secondary count at 0 the product is 12 * 1, so the factors still agree with the
    // typed total.
    SetTotal(shape, kMeridianTotal, 12);
    EXPECT_EQ(shape.m_Meridian, 12u);
    EXPECT_EQ(shape.m_MainMeridian, 12u);
    EXPECT_EQ(shape.m_SecondaryMeridian, 0u);
    EXPECT_EQ(shape.m_Parallel, 40u);
}

TEST(GridRules, WireDecidesWhereTheTotalsComeFrom) {
    CDomeShape typed;
    typed.m_Meridian = 7;
    typed.m_Parallel = 9;
    CDomeShape shape;
    shape.m_Wire = 0;
    TakeTotals(typed, shape);
    EXPECT_EQ(shape.m_Meridian, 7u);
    EXPECT_EQ(shape.m_Parallel, 9u);
    // With wire on, the typed 7 and 9 give way to the products of the default factors.
    shape.m_Wire = 1;
    TakeTotals(typed, shape);
    EXPECT_EQ(shape.m_Meridian, 20u);
    EXPECT_EQ(shape.m_Parallel, 40u);
}

TEST(GridRules, OneOutputStaysOn) {
    CDomeShape fields;
    EXPECT_EQ(OutputToTurnBackOn(fields, &CDomeShape::m_Face), nullptr);
    fields.m_Face = 0;
    EXPECT_EQ(OutputToTurnBackOn(fields, &CDomeShape::m_Face), nullptr);
    fields.m_Wire = 0;
    // With both outputs off, the answer is the one that was not passed in, so the switch the user
    // has just turned off stays off.
    EXPECT_EQ(OutputToTurnBackOn(fields, &CDomeShape::m_Face), &CDomeShape::m_Wire);
    EXPECT_EQ(OutputToTurnBackOn(fields, &CDomeShape::m_Wire), &CDomeShape::m_Face);
}

}  // namespace
