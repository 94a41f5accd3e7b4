// Which loaded values the window would refuse, and the message for them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "params/record_check.h"

using namespace cupolith;

namespace {

// Changes one default shape per case and compares the answer of FirstOutOfRange with the expected
// message. The table at the end supplies the cases, and each runs as a test of its own. A null
// message means that the shape must pass.
struct RangeCase {
    std::function<void(CDomeShape&)> change;
    const char* message;  // nullptr: accepted
};

// gtest finds this function by the type of its argument, so it has to stay in the namespace of
// RangeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const RangeCase& c, std::ostream* out) { *out << (c.message ? c.message : "accepted"); }

// Adds nothing but the parameter type, which TEST_P needs to hand out the cases.
class RecordCheck : public ::testing::TestWithParam<RangeCase> {};

TEST_P(RecordCheck, NamesTheValueOutsideItsRange) {
    // The default shape passes by itself, as the first case shows, so a refusal comes from the
    // change.
    CDomeShape shape;
    GetParam().change(shape);
    const auto failure = FirstOutOfRange(shape);
    if (GetParam().message == nullptr) {
        // The streamed text is evaluated only when the check fails, so an empty result is not
        // dereferenced here.
        EXPECT_FALSE(failure) << *failure;
    } else {
        // ASSERT leaves the test at once, which keeps the next line from reading an empty result.
        ASSERT_TRUE(failure);
        EXPECT_EQ(*failure, GetParam().message);
    }
}

// Each ordered comparison with NaN is false, so a check written as "below the minimum or above the
// maximum" would let it through.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Per Side refuses infinity by its range; Twist has no range and needs the test for a finite
// number.
constexpr double kInf = std::numeric_limits<double>::infinity();

// Cases are named by their position from 0, so Case7 is the height of 5.000001, and a case put in
// the middle renames those after it. Test names must be unique and made of plain letters and
// digits, which the messages are not.
INSTANTIATE_TEST_SUITE_P(
    Values, RecordCheck,
    ::testing::Values(
        RangeCase{[](CDomeShape&) {}, nullptr},
        // Bounds are included.
        RangeCase{[](CDomeShape& s) { s.m_Sides = 3; }, nullptr},
        RangeCase{[](CDomeShape& s) { s.m_Sides = 150; }, nullptr},
        RangeCase{[](CDomeShape& s) { s.m_Sides = 2; }, "Sides must be an integer between 3 and 150"},
        RangeCase{[](CDomeShape& s) { s.m_Sides = 151; }, "Sides must be an integer between 3 and 150"},
        RangeCase{[](CDomeShape& s) { s.m_Height = -5; }, nullptr},
        RangeCase{[](CDomeShape& s) { s.m_Height = 5; }, nullptr},
        RangeCase{[](CDomeShape& s) { s.m_Height = 5.000001; }, "Height must be a number between -5 and 5"},
        RangeCase{[](CDomeShape& s) { s.m_Height = kNaN; }, "Height must be a number between -5 and 5"},
        RangeCase{[](CDomeShape& s) { s.m_PerSide = -0.0; }, nullptr},
        RangeCase{[](CDomeShape& s) { s.m_PerSide = -1e-300; }, "Per Side must be a number between 0 and 1000"},
        RangeCase{[](CDomeShape& s) { s.m_PerSide = kInf; }, "Per Side must be a number between 0 and 1000"},
        RangeCase{[](CDomeShape& s) { s.m_Meridian = 0; }, "Meridian must be an integer between 1 and 65000"},
        RangeCase{[](CDomeShape& s) { s.m_Parallel = 65001; }, "Parallel must be an integer between 1 and 65000"},
        RangeCase{[](CDomeShape& s) { s.m_MainMeridian = 0; }, "Main Meridian must be an integer between 1 and 65000"},
        RangeCase{[](CDomeShape& s) { s.m_MainParallel = 4294967295u; },
                  "Main Parallel must be an integer between 1 and 65000"},
        RangeCase{[](CDomeShape& s) { s.m_SecondaryMeridian = 0; }, nullptr},
        RangeCase{[](CDomeShape& s) { s.m_SecondaryMeridian = 65001; },
                  "Secondary Meridian must be an integer between 0 and 65000"},
        RangeCase{[](CDomeShape& s) { s.m_SecondaryParallel = 70000; },
                  "Secondary Parallel must be an integer between 0 and 65000"},
        // No range, but the window cannot show these as numbers it accepts.
        RangeCase{[](CDomeShape& s) { s.m_Parameter = 1e300; }, nullptr},
        RangeCase{[](CDomeShape& s) { s.m_Parameter = kNaN; }, "Parameter must be a finite number"},
        RangeCase{[](CDomeShape& s) { s.m_Twist = -kInf; }, "Twist must be a finite number"},
        // Not shown as numbers, so not refused: indices, flags, ranges.
        RangeCase{[](CDomeShape& s) {
                      s.m_BaseIndex = 14;
                      s.m_SlopeIndex = -1;
                      s.m_Inverse = 7;
                      // Both outputs are off here and the shape still passes: keeping one of them
                      // on is not part of this check.
                      s.m_Face = 0;
                      s.m_Wire = 0;
                      s.m_MeridianEnd = kNaN;
                  },
                  nullptr},
        // Several at once: the first in the window's reading order wins.
        RangeCase{[](CDomeShape& s) {
                      // Sides comes before Height in the file, yet Height is reported, so the
                      // order of checking is not the file's order.
                      s.m_Sides = 1;
                      s.m_Height = 9;
                  },
                  "Height must be a number between -5 and 5"},
        RangeCase{[](CDomeShape& s) {
                      // Twist precedes Main Meridian in the file and Parallel follows it, but Main
                      // Meridian is checked before both.
                      s.m_Twist = kNaN;
                      s.m_MainMeridian = 0;
                      s.m_Parallel = 0;
                  },
                  "Main Meridian must be an integer between 1 and 65000"}),
    [](const ::testing::TestParamInfo<RangeCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
