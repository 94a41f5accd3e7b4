// The ranges the window accepts for each value, bounds included. The window,
// the command line and the parameter-file loader check against these.
#pragma once

#include <cstdint>
#include <limits>

namespace cupolith {

struct CountRange {
    std::uint32_t min;
    std::uint32_t max;
};

struct NumberRange {
    double min;
    double max;
};

// For the numbers that take any finite value (Parameter, Twist).
inline constexpr NumberRange kAnyNumber{-std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::infinity()};

namespace limits {
inline constexpr CountRange kSides{3, 150};
inline constexpr NumberRange kHeight{-5, 5};
inline constexpr NumberRange kPerSide{0, 1000};
inline constexpr CountRange kMeridian{1, 65000};  // the face totals
inline constexpr CountRange kParallel{1, 65000};
inline constexpr CountRange kMainMeridian{1, 65000};
inline constexpr CountRange kSecondaryMeridian{0, 65000};
inline constexpr CountRange kMainParallel{1, 65000};
inline constexpr CountRange kSecondaryParallel{0, 65000};

// The print formats: a wall of a ten-thousandth to a whole dome unit, a
// dome of a millimetre to ten metres.
inline constexpr NumberRange kThickness{0.0001, 1};
inline constexpr NumberRange kSizeMm{1, 10000};
}  // namespace limits

}  // namespace cupolith
