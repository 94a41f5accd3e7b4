// Numbers as the 3MF's model writes them, by std::to_chars: floats in their
// shortest exact notation, indices in decimal, a point whatever the locale.
//
// A float comes out in the fewest digits that read back as the same float,
// the nearest of those to it, in fixed notation unless the scientific one
// ("1.5e-07") is shorter; "-0" for negative zero.
#pragma once

#include <charconv>
#include <cstddef>
#include <cstdint>

#include "compat/float_chars.h"
#include "compat/whole_chars.h"

namespace cupolith {

// The longest float ("-1.17549435e-38"), and the most bytes written.
inline constexpr std::size_t kShortestFloatMaxChars = 15;
inline constexpr std::size_t kShortestFloatRoom = kShortestFloatMaxChars;
// The longest index ("4294967295"), and the most bytes written.
inline constexpr std::size_t kDecimalMaxChars = 10;
inline constexpr std::size_t kDecimalRoom = kDecimalMaxChars;

// Writes `value` at `out`, which has room for kShortestFloatRoom bytes,
// and returns the end of its text; no terminating zero.
inline char* WriteShortestFloat(char* out, float value) {
    return float_chars::to_chars(out, out + kShortestFloatRoom, value).ptr;
}

// Writes n in decimal at `out`, which has room for kDecimalRoom bytes, and
// returns the end of its text; no terminating zero.
inline char* WriteDecimal(char* out, std::uint32_t n) { return whole_chars::WriteWhole(out, n); }

}  // namespace cupolith
