#include "params/field_numbers.h"

#include <charconv>
#include <cmath>

#include "compat/float_chars.h"

namespace cupolith {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// from_chars also takes "inf", "nan" and hexadecimal-looking forms in some
// modes; the fields accept only what a user types as a decimal number.
bool LooksDecimal(std::string_view text) {
    bool digit = false;
    for (char c : text) {
        if (IsDigit(c))
            digit = true;
        else if (c != '.' && c != 'e' && c != 'E' && c != '+' && c != '-')
            return false;
    }
    return digit;
}

}  // namespace

std::optional<std::uint32_t> ParseCount(std::string_view text) {
    text = TrimBlanks(text);
    if (text.empty() || !IsDigit(text.front())) return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<double> ParseNumber(std::string_view text) {
    text = TrimBlanks(text);
    // A leading plus is fine for a user, not for from_chars.
    if (text.size() > 1 && text.front() == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    if (!LooksDecimal(text)) return std::nullopt;
    double value = 0;
    const auto [end, error] = float_chars::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

std::string FormatCount(std::uint32_t value) {
    char buffer[16];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string FormatNumber(double value) {
    // Fifteen digits show every number a user types as typed; the few that
    // need more (a sum's last bit, the largest doubles, whose fifteen-digit
    // text overflows) get the fewest that read back the same. Seventeen
    // always do.
    for (int digits = 15;; ++digits) {
        char buffer[64];
        const auto result =
            float_chars::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
        std::string text(buffer, result.ptr);
        if (digits == 17 || !std::isfinite(value)) return text;
        const std::optional<double> back = ParseNumber(text);
        if (back && *back == value && std::signbit(*back) == std::signbit(value)) return text;
    }
}

}  // namespace cupolith
