// Comparisons shared by the geometry tests.
#pragma once

#include <gtest/gtest.h>

#include <cmath>

namespace cupolith {

namespace geometry_test {

// The program's pi, written out again here so that the tests do not take
// it from the code they check.
inline constexpr double kPi = 3.141592654;

// The tables of expected values are given to four decimals.
inline constexpr double kFourDecimals = 5e-5;

// Same double, treating two NaNs as equal: the written coordinates depend
// on every bit, so reference computations are compared exactly.
inline ::testing::AssertionResult SameDouble(double actual, double expected) {
    if (std::isnan(actual) && std::isnan(expected)) return ::testing::AssertionSuccess();
    if (actual == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "got " << ::testing::PrintToString(actual) << ", expected "
                                         << ::testing::PrintToString(expected) << " (difference " << actual - expected
                                         << ")";
}

}  // namespace geometry_test

}  // namespace cupolith
