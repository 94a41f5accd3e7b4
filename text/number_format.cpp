#include "text/number_format.h"

#include <charconv>

#include "compat/float_chars.h"

namespace cupolith {

namespace {

void WritePair(char* out, std::uint32_t pair) { std::memcpy(out, fixed6::kDigitPairs + 2 * pair, 2); }

}  // namespace

namespace fixed6 {

char* WriteExact(char* out, double value) {
    return float_chars::to_chars(out, out + kFixed6MaxChars, value, std::chars_format::fixed, 6).ptr;
}

// Most significant digit first.
char* WriteWhole(char* out, std::uint64_t n) {
    const int count = DigitCount(n);
    char* end = out + count;
    char* p = end;
    while (n >= 100) {
        p -= 2;
        WritePair(p, static_cast<std::uint32_t>(n % 100));
        n /= 100;
    }
    if (n >= 10) {
        WritePair(p - 2, static_cast<std::uint32_t>(n));
    } else {
        p[-1] = static_cast<char>('0' + n);
    }
    return end;
}

}  // namespace fixed6

}  // namespace cupolith
