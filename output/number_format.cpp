#include "output/number_format.h"

#include <charconv>

char* WriteFixed6(char* out, double value) {
    return std::to_chars(out, out + kFixed6MaxChars, value, std::chars_format::fixed, 6).ptr;
}
