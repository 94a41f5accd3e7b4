// The text of numbers, one rule for the window's fields and the command
// line's options: what they accept ("+0.5", " 3") and what a field shows
// when it is refreshed. Independent of the locale: the point is the decimal
// separator everywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cupolith {

// A decimal count without a sign, blanks around it allowed. Nothing for
// any other text, and for a count beyond 32 bits.
std::optional<std::uint32_t> ParseCount(std::string_view text);

// A finite decimal number ("-2.5", "1e-20", ".5"), blanks around it
// allowed. Nothing for any other text, infinities and NaN included.
std::optional<double> ParseNumber(std::string_view text);

// Plain decimal.
std::string FormatCount(std::uint32_t value);

// General format with no trailing zeros, 15 significant digits or the
// fewest more that ParseNumber reads back as the same double: 0.5, 1,
// 1e-20, 123456789012345, 0.30000000000000004, 1.7976931348623157e+308.
std::string FormatNumber(double value);

}  // namespace cupolith
