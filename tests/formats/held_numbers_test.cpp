// The formats' rules for their numbers at their edges: what rounds to a
// finite float, and what lib3mf's readers take in a 3MF.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "formats/held_numbers.h"

using namespace cupolith;

namespace {

constexpr double kInfinity = std::numeric_limits<double>::infinity();
constexpr double kFloatMax = std::numeric_limits<float>::max();
// Halfway from FLT_MAX to 2^128: the least double that rounds to infinity.
constexpr double kFloatOverflow = 0x1.ffffffp127;

struct NumberCase {
    const char* what;
    double value;
    bool fitsFloat;
    bool fitsThreeMf;
};

const NumberCase kNumbers[] = {
    {"zero", 0, true, true},
    {"the most a 3MF reader takes", 1e9, true, true},
    {"a 3MF's most, rounded down to its float", 1e9 + 32, true, true},
    {"past a 3MF's most by more than half a float's step", 1e9 + 33, true, false},
    {"the least past the 3MF's most, negative", -(1e9 + 33), true, false},
    {"FLT_MAX", kFloatMax, true, false},
    {"just under the float's overflow", std::nextafter(kFloatOverflow, 0.0), true, false},
    {"the float's overflow", kFloatOverflow, false, false},
    {"the float's overflow, negative", -kFloatOverflow, false, false},
    {"1e39", 1e39, false, false},
    {"infinity", kInfinity, false, false},
    {"minus infinity", -kInfinity, false, false},
    {"not a number", std::nan(""), false, false},
};

TEST(HeldNumbers, FloatsAndThe3mfsLimit) {
    for (const NumberCase& c : kNumbers) {
        EXPECT_EQ(FitsFloat(c.value), c.fitsFloat) << c.what;
        EXPECT_EQ(FitsThreeMf(c.value), c.fitsThreeMf) << c.what;
    }
}

// A number the float rule takes becomes a finite float; the least it
// refuses is halfway from FLT_MAX to 2^128, which rounds up (FLT_MAX's last
// digit is odd), as every number past it does.
TEST(HeldNumbers, TheFloatRuleIsTheConversions) {
    for (const NumberCase& c : kNumbers) {
        if (!c.fitsFloat) continue;
        volatile float converted = static_cast<float>(c.value);
        EXPECT_TRUE(std::isfinite(converted)) << c.what;
    }
    EXPECT_EQ(kFloatOverflow, kFloatMax + (std::ldexp(1.0, 128) - kFloatMax) / 2);
    EXPECT_EQ(static_cast<float>(std::nextafter(kFloatOverflow, 0.0)), std::numeric_limits<float>::max());
}

}  // namespace
