#include "compat/float_chars.h"

#include "compat/whole_chars.h"

#define FMT_HEADER_ONLY
// WebAssembly has no 64-bit multiply to 128 bits: the compiler's __int128
// product is a call into its runtime, and {fmt}'s four 32-bit products
// inline are quicker.
#if defined(__wasm__)
#define FMT_USE_INT128 0
#endif
#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace cupolith::own_chars {

namespace {

// The shortest digits that read back as the number: significand ·
// 10^exponent, without trailing zeros, and the significand's digit count.
struct ShortestDigits {
    std::uint64_t significand = 0;
    int count = 0;
    int exponent = 0;
};

template <class T>
ShortestDigits DigitsOf(T magnitude) {
    const auto decimal = fmt::detail::dragonbox::to_decimal(magnitude);
    return {decimal.significand, whole_chars::DigitCount(decimal.significand), decimal.exponent};
}

std::string DigitText(const ShortestDigits& d) {
    std::string text(d.count, '0');
    whole_chars::WriteDigits(text.data(), d.significand, d.count);
    return text;
}

std::to_chars_result TooLong(char* last) { return {last, std::errc::value_too_large}; }

std::to_chars_result Put(char* first, char* last, const std::string& text) {
    if (text.size() > static_cast<std::size_t>(last - first)) return TooLong(last);
    std::memcpy(first, text.data(), text.size());
    return {first + text.size(), std::errc()};
}

// "inf", "nan" and zero, with their signs, as every format writes them;
// empty for other numbers.
template <class T>
std::string SpecialText(T value) {
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isnan(value)) return sign + "nan";
    if (std::isinf(value)) return sign + "inf";
    if (value == 0) return sign + "0";
    return {};
}

std::string Scientific(const ShortestDigits& d) {
    const std::string digits = DigitText(d);
    std::string text(digits, 0, 1);
    if (d.count > 1) text.append(".").append(digits, 1);
    const int exponent = d.exponent + d.count - 1;
    char power[16];
    std::snprintf(power, sizeof power, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return text + power;
}

std::string Printed(double value, char conversion, int precision);

// A whole number's fixed text is all of its digits, as printf gives them:
// past the shortest ones they need not be zeros.
template <class T>
std::string WholeFixed(T magnitude) {
    return Printed(static_cast<double>(magnitude), 'f', 0);
}

std::string Printed(double value, char conversion, int precision) {
    const char format[] = {'%', '.', '*', conversion, '\0'};
    const int length = std::snprintf(nullptr, 0, format, precision, value);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, precision, value);
    text.pop_back();
    return text;
}

// The digits laid out at `out` in fixed notation, when their exponent is
// not above 0 (no whole number past its shortest digits); returns the end.
char* PutFixedDigits(char* out, const ShortestDigits& d) {
    const int whole = d.count + d.exponent;
    if (d.exponent == 0) return whole_chars::WriteDigits(out, d.significand, d.count);
    if (whole > 0) {
        const std::uint64_t scale = whole_chars::kPowersOfTen[-d.exponent];
        // In 32 bits where they hold it (every float's digits): WebAssembly
        // divides a 64-bit number by a constant with a division.
        const std::uint64_t wholePart =
            d.significand <= UINT32_MAX ? static_cast<std::uint32_t>(d.significand) / static_cast<std::uint32_t>(scale)
                                        : d.significand / scale;
        out = whole_chars::WriteDigits(out, wholePart, whole);
        *out++ = '.';
        return whole_chars::WriteDigits(out, d.significand - wholePart * scale, -d.exponent);
    }
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', -whole);
    return whole_chars::WriteDigits(out + -whole, d.significand, d.count);
}

int FixedLength(const ShortestDigits& d) {
    const int whole = d.count + d.exponent;
    if (d.exponent >= 0) return whole;
    return whole > 0 ? d.count + 1 : 2 - whole + d.count;
}

int ScientificLength(const ShortestDigits& d) {
    const int exponent = std::abs(d.exponent + d.count - 1);
    return d.count + (d.count > 1 ? 1 : 0) + 2 + (exponent >= 100 ? 3 : 2);
}

template <class T>
std::to_chars_result Shortest(char* first, char* last, T value, std::chars_format format) {
    if (!std::isfinite(value) || value == 0) return Put(first, last, SpecialText(value));
    const T magnitude = std::fabs(value);
    const ShortestDigits digits = DigitsOf(magnitude);
    const bool scientific = format == std::chars_format::scientific ||
                            (format != std::chars_format::fixed && ScientificLength(digits) < FixedLength(digits));
    const std::string_view sign = std::signbit(value) ? "-" : "";
    if (scientific) return Put(first, last, std::string(sign) + Scientific(digits));
    if (digits.exponent > 0) return Put(first, last, std::string(sign) + WholeFixed(magnitude));
    const std::size_t length = sign.size() + static_cast<std::size_t>(FixedLength(digits));
    if (length > static_cast<std::size_t>(last - first)) return TooLong(last);
    *first = '-';
    return {PutFixedDigits(first + sign.size(), digits), std::errc()};
}

char Conversion(std::chars_format format) {
    switch (format) {
        case std::chars_format::fixed: return 'f';
        case std::chars_format::scientific: return 'e';
        default: return 'g';
    }
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The length of `word` at `p` in any case, or 0.
std::size_t WordAt(const char* p, const char* last, const char* word) {
    const std::size_t length = std::strlen(word);
    if (static_cast<std::size_t>(last - p) < length) return 0;
    for (std::size_t k = 0; k < length; ++k)
        if ((p[k] | 0x20) != word[k]) return 0;
    return length;
}

// Where the decimal number at `p` ends (at `p` when there is none): digits
// with at most one point among them, then an exponent if one follows whole.
const char* DecimalEnd(const char* p, const char* last) {
    const char* start = p;
    bool digits = false;
    while (p < last && IsDigit(*p)) ++p, digits = true;
    if (p < last && *p == '.') {
        ++p;
        while (p < last && IsDigit(*p)) ++p, digits = true;
    }
    if (!digits) return start;
    if (p < last && (*p == 'e' || *p == 'E')) {
        const char* q = p + 1;
        if (q < last && (*q == '+' || *q == '-')) ++q;
        if (q < last && IsDigit(*q)) {
            while (q < last && IsDigit(*q)) ++q;
            p = q;
        }
    }
    return p;
}

}  // namespace

std::to_chars_result to_chars(char* first, char* last, double value) {
    return Shortest(first, last, value, std::chars_format::general);
}

std::to_chars_result to_chars(char* first, char* last, float value) {
    return Shortest(first, last, value, std::chars_format::general);
}

std::to_chars_result to_chars(char* first, char* last, double value, std::chars_format format) {
    return Shortest(first, last, value, format);
}

std::to_chars_result to_chars(char* first, char* last, double value, std::chars_format format, int precision) {
    return Put(first, last, Printed(value, Conversion(format), precision));
}

std::from_chars_result from_chars(const char* first, const char* last, double& value) {
    const char* p = first;
    const bool negative = p < last && *p == '-';
    if (negative) ++p;
    if (std::size_t n = WordAt(p, last, "infinity"); n > 0 || (n = WordAt(p, last, "inf")) > 0) {
        value = negative ? -HUGE_VAL : HUGE_VAL;
        return {p + n, std::errc()};
    }
    if (const std::size_t n = WordAt(p, last, "nan"); n > 0) {
        const char* end = p + n;
        // "nan(" letters, digits and underscores ")" as one.
        const char* q = end;
        if (q < last && *q == '(') {
            ++q;
            while (q < last && (std::isalnum(static_cast<unsigned char>(*q)) || *q == '_')) ++q;
            if (q < last && *q == ')') end = q + 1;
        }
        value = negative ? -std::nan("") : std::nan("");
        return {end, std::errc()};
    }
    const char* end = DecimalEnd(p, last);
    if (end == p) return {first, std::errc::invalid_argument};
    // strtod reads the same digits, correctly rounded, from a copy that ends.
    const std::string text(first, end);
    errno = 0;
    const double read = std::strtod(text.c_str(), nullptr);
    if (errno == ERANGE && (std::isinf(read) || read == 0)) return {end, std::errc::result_out_of_range};
    value = read;
    return {end, std::errc()};
}

}  // namespace cupolith::own_chars
