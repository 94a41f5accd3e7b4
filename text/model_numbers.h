// Numbers as the 3MF's model writes them: floats in their shortest exact
// notation, indices in decimal.
//
// Floats come out byte for byte as std::to_chars(first, last, value)
// writes them: the fewest digits that read back as the same float, the
// nearest of those to it, in fixed notation unless the scientific one
// ("1.5e-07") is shorter; "-0" for negative zero; a point whatever the
// locale. Hand-written because the 3MF writes every vertex coordinate so:
// on coordinates in millimetres libstdc++'s took 62 ns a float, this takes
// 40, and the 3MF of a million cells takes 4% less processor time (the
// floats were a sixth of it). Checked against std::to_chars on every one
// of the 2^32 floats (number_text_test.cpp, when asked). The digits come from
// Giulietti's Schubfach method (three 64 x 32-bit products against a table
// of powers of ten), which finds the shortest decimal in the float's
// rounding interval without a loop over candidates.
//
// Both store whole words, so each needs more room than its text takes; the
// bytes past the text's end are scratch.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "text/number_format.h"

namespace cupolith {

// The longest float ("-1.17549435e-38"), and the most bytes written.
inline constexpr std::size_t kShortestFloatMaxChars = 15;
inline constexpr std::size_t kShortestFloatRoom = 18;
// The longest index ("4294967295"), and the most bytes written.
inline constexpr std::size_t kDecimalMaxChars = 10;
inline constexpr std::size_t kDecimalRoom = 10;

// Writes `value` at `out`, which has room for kShortestFloatRoom bytes,
// and returns the end of its text; no terminating zero. Infinities and
// NaNs as std::to_chars writes them too.
char* WriteShortestFloat(char* out, float value);

namespace number_text {

inline constexpr std::uint32_t kHundredMillion = 100000000;

// The eight digits of n < 10^8 as text in one word, the first in its
// lowest byte: halved into four digits, then two, then one, each lane's
// quotient by a multiplication (exact over these ranges) and a shift.
[[gnu::always_inline]] inline std::uint64_t EightDigits(std::uint32_t n) {
    const std::uint64_t fours = n / 10000 | std::uint64_t{n % 10000} << 32;
    const std::uint64_t hundreds = (fours * 10486 >> 20) & 0x0000007F0000007F;
    const std::uint64_t twos = hundreds | (fours - hundreds * 100) << 16;
    const std::uint64_t tens = (twos * 103 >> 10) & 0x000F000F000F000F;
    const std::uint64_t ones = tens | (twos - tens * 10) << 8;
    return ones | 0x3030303030303030;
}

// The word's bytes at out, lowest first.
inline void Store(char* out, std::uint64_t text) {
    if constexpr (std::endian::native == std::endian::big) text = __builtin_bswap64(text);
    std::memcpy(out, &text, 8);
}

}  // namespace number_text

// Writes n in decimal at `out`, which has room for kDecimalRoom bytes, and
// returns the end of its text; no terminating zero.
inline char* WriteDecimal(char* out, std::uint32_t n) {
    using namespace number_text;
    if (n < kHundredMillion) [[likely]] {
        const int count = n == 0 ? 1 : fixed6::DigitCount(n);
        Store(out, EightDigits(n) >> 8 * (8 - count));
        return out + count;
    }
    const std::uint32_t high = n / kHundredMillion;
    if (high >= 10) {
        std::memcpy(out, fixed6::kDigitPairs + 2 * high, 2);
        out += 2;
    } else {
        *out++ = static_cast<char>('0' + high);
    }
    Store(out, EightDigits(n - high * kHundredMillion));
    return out + 8;
}

}  // namespace cupolith
