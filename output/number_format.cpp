#include "output/number_format.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The quick path scales by a million and rounds the product to the nearest
// integer. The product itself is rounded, but rounding is monotonic and
// every k + 1/2 below 2^52 is a double: a product that lands below k + 1/2
// came from a true value below it, one above from a value above. Only a
// product of exactly k + 1/2 is ambiguous (a true tie, which goes to the
// even neighbour, or a value a hair away), and the exact converter decides.
constexpr double kQuickScaledLimit = 0x1p52;

constexpr char kDigitPairs[] =
    "00010203040506070809"
    "10111213141516171819"
    "20212223242526272829"
    "30313233343536373839"
    "40414243444546474849"
    "50515253545556575859"
    "60616263646566676869"
    "70717273747576777879"
    "80818283848586878889"
    "90919293949596979899";

void WritePair(char* out, std::uint32_t pair) { std::memcpy(out, kDigitPairs + 2 * pair, 2); }

int DigitCount(std::uint64_t n) {
    int count = 1;
    while (n >= 10) {
        n /= 10;
        ++count;
    }
    return count;
}

// The decimal digits of n, most significant first.
char* WriteWhole(char* out, std::uint64_t n) {
    // Counting first fixes the end, so pairs can be stored from the right: 12345 writes 45, then
    // 23, then 1.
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

// Exactly six digits, leading zeros kept.
char* WriteSixDigits(char* out, std::uint32_t n) {
    WritePair(out, n / 10000);
    WritePair(out + 2, n / 100 % 100);
    WritePair(out + 4, n % 100);
    return out + 6;
}

char* WriteExact(char* out, double value) {
    return std::to_chars(out, out + kFixed6MaxChars, value, std::chars_format::fixed, 6).ptr;
}

}  // namespace

char* WriteFixed6(char* out, double value) {
    const double magnitude = std::fabs(value);
    // Written as a negated test so that a NaN takes the exact path too.
    if (!(magnitude < kQuickScaledLimit / 1e6)) return WriteExact(out, value);
    const double scaled = magnitude * 1e6;
    // Signed conversions: one instruction each, where unsigned ones are not.
    const auto truncated = static_cast<std::int64_t>(scaled);
    // Exact: below 1 the integer part is 0, above it is within a factor of
    // two of scaled.
    const double fraction = scaled - static_cast<double>(truncated);
    if (fraction == 0.5) return WriteExact(out, value);
    const auto millionths = static_cast<std::uint64_t>(truncated + (fraction > 0.5 ? 1 : 0));
    // Without a branch: the signs of coordinates follow no pattern.
    *out = '-';
    out += std::signbit(value) ? 1 : 0;
    const std::uint64_t whole = millionths / 1000000;
    if (whole < 10) {
        *out++ = static_cast<char>('0' + whole);
    } else {
        out = WriteWhole(out, whole);
    }
    *out++ = '.';
    return WriteSixDigits(out, static_cast<std::uint32_t>(millionths % 1000000));
}
