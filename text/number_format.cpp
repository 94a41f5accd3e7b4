/*
 * Converts through float_chars::to_chars the values WriteFixed6 leaves undecided: large ones, NaN
 * and apparent ties.
 */
#include "text/number_format.h"

#include <charconv>

#include "compat/float_chars.h"

namespace cupolith {

namespace fixed6 {

char* WriteExact(char* out, double value) {
    return float_chars::to_chars(out, out + kFixed6MaxChars, value, std::chars_format::fixed, 6).ptr;
}

}  // namespace fixed6

}  // namespace cupolith
