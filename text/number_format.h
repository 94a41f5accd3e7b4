// Numbers as "%lf" writes them in the C locale: fixed notation, six
// decimals, correctly rounded, "-0.000000" for a negative value that rounds
// to zero, and always a point as separator whatever the process's locale.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "compat/bit.h"
#include "compat/whole_chars.h"

namespace cupolith {

// Room for any finite double in this notation.
inline constexpr std::size_t kFixed6MaxChars = 320;

namespace fixed6 {

// Values the quick path takes: scaled by a million they stay below 2^51
// (and a hair), where every k + 1/2 is a double and adding 2^52 rounds to
// an integer (see WriteFixed6).
inline constexpr double kQuickLimit = 0x1p51 / 1e6;

using whole_chars::kDigitPairs;

// The slow and exact way, for everything else.
char* WriteExact(char* out, double value);

}  // namespace fixed6

// Writes a finite value at out and returns the end; no terminating zero.
//
// The quick path scales by a million and rounds the product to the nearest
// integer. The product itself is rounded, but rounding is monotonic and
// every k + 1/2 below 2^52 is a double: a product that lands below k + 1/2
// came from a true value below it, one above from a value above. Only a
// product of exactly k + 1/2 is ambiguous (a true tie, which goes to the
// even neighbour, or a value a hair away), and the exact converter decides.
// The rounding to an integer is the hardware's own: past 2^52 a double has
// no fraction, so the sum with 2^52 is the nearest integer plus 2^52, and
// its bits minus those of 2^52 are that integer.
inline char* WriteFixed6(char* out, double value) {
    const double magnitude = std::fabs(value);
    // Written as a negated test so that a NaN takes the exact path too.
    if (!(magnitude < fixed6::kQuickLimit)) [[unlikely]]
        return fixed6::WriteExact(out, value);
    const double scaled = magnitude * 1e6;
    const double shifted = scaled + 0x1p52;
    if (std::fabs(scaled - (shifted - 0x1p52)) == 0.5) [[unlikely]]
        return fixed6::WriteExact(out, value);
    const std::uint64_t millionths = BitCast<std::uint64_t>(shifted) - BitCast<std::uint64_t>(0x1p52);
    const std::uint64_t whole = millionths / 1000000;
    const auto decimals = static_cast<std::uint32_t>(millionths - whole * 1000000);
    // Without a branch: the signs of coordinates follow no pattern.
    *out = '-';
    out += std::signbit(value) ? 1 : 0;
    if (whole < 10) [[likely]] {
        *out++ = static_cast<char>('0' + whole);
    } else {
        out = whole_chars::WriteWhole(out, whole);
    }
    *out = '.';
    std::memcpy(out + 1, fixed6::kDigitPairs + 2 * (decimals / 10000), 2);
    std::memcpy(out + 3, fixed6::kDigitPairs + 2 * (decimals / 100 % 100), 2);
    std::memcpy(out + 5, fixed6::kDigitPairs + 2 * (decimals % 100), 2);
    return out + 7;
}

}  // namespace cupolith
