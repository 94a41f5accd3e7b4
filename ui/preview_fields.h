// The window's numbers as the live preview reads them: from the field
// texts as they are while the user types, without a word to the user, a
// focus change or a change to the dialog's members. A text that does not
// parse, or a number the next reading would refuse, keeps the last good
// value, so that a half-typed "1e" or an emptied field leaves the picture
// as it was instead of breaking it.
#pragma once

#include <QString>
#include <cstdint>
#include <limits>

#include "params/limits.h"

namespace cupolith {

struct PreviewFields {
    std::uint32_t sides = 5;
    double parameter = 1.0;
    double twist = 0.0;
    double height = 0.5;
    double perSide = 1.0;
    std::uint32_t meridian = 20;
    std::uint32_t parallel = 40;
    std::uint32_t mainMeridian = 4;
    std::uint32_t secondaryMeridian = 4;
    std::uint32_t mainParallel = 20;
    std::uint32_t secondaryParallel = 1;
};

// Sets value from text when it parses as a count within range; returns
// whether it did.
bool ReadQuietly(const QString& text, std::uint32_t& value, CountRange range);
// Parameter and Twist take any finite number.
inline constexpr NumberRange kAnyNumber{-std::numeric_limits<double>::infinity(),
                                        std::numeric_limits<double>::infinity()};

// The same for a number.
bool ReadQuietly(const QString& text, double& value, NumberRange range = kAnyNumber);

}  // namespace cupolith
