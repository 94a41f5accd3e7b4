// Floating-point numbers to text and back as std::to_chars and
// std::from_chars do them, under the name float_chars: std's own where the
// library has them, the program's (own_chars) where it lacks them, giving
// the same characters and the same doubles. The own ones are always built,
// so that the tests hold them to std's.
#pragma once

#include <charconv>
#include <system_error>

namespace cupolith {

namespace own_chars {

// The shortest text that reads back as `value`, fixed or scientific,
// whichever is shorter (fixed on a tie).
std::to_chars_result to_chars(char* first, char* last, double value);
std::to_chars_result to_chars(char* first, char* last, float value);
// The shortest in `format` (fixed, scientific or general as above).
std::to_chars_result to_chars(char* first, char* last, double value, std::chars_format format);
// `precision` digits, as printf's %f, %e and %g give them.
std::to_chars_result to_chars(char* first, char* last, double value, std::chars_format format, int precision);
// A decimal number, "inf", "infinity" or "nan" (any case); no blanks, no
// plus sign, no hexadecimal.
std::from_chars_result from_chars(const char* first, const char* last, double& value);

}  // namespace own_chars

#if defined(__cpp_lib_to_chars)
namespace float_chars = std;
#else
namespace float_chars = own_chars;
#endif

}  // namespace cupolith
