#include "params/record_check.h"

#include <charconv>
#include <cmath>
#include <string_view>

#include "params/limits.h"

namespace cupolith {

namespace {

// Shortest form that reads back exactly, with a point whatever the locale.
std::string BoundText(double bound) {
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, bound);
    return std::string(text, result.ptr);
}

std::optional<std::string> CheckCount(std::string_view label, std::uint32_t value, CountRange range) {
    if (value >= range.min && value <= range.max) return std::nullopt;
    return std::string(label) + " must be an integer between " + std::to_string(range.min) + " and " +
           std::to_string(range.max);
}

// Written so that NaN fails too.
std::optional<std::string> CheckNumber(std::string_view label, double value, NumberRange range) {
    if (value >= range.min && value <= range.max) return std::nullopt;
    return std::string(label) + " must be a number between " + BoundText(range.min) + " and " + BoundText(range.max);
}

std::optional<std::string> CheckFinite(std::string_view label, double value) {
    if (std::isfinite(value)) return std::nullopt;
    return std::string(label) + " must be a finite number";
}

}  // namespace

std::optional<std::string> FirstOutOfRange(const CDomeShape& s) {
    const std::optional<std::string> checks[] = {
        CheckCount("Main Meridian", s.m_MainMeridian, limits::kMainMeridian),
        CheckNumber("Height", s.m_Height, limits::kHeight),
        CheckCount("Main Parallel", s.m_MainParallel, limits::kMainParallel),
        CheckCount("Meridian", s.m_Meridian, limits::kMeridian),
        CheckCount("Parallel", s.m_Parallel, limits::kParallel),
        CheckFinite("Parameter", s.m_Parameter),
        CheckNumber("Per Side", s.m_PerSide, limits::kPerSide),
        CheckCount("Secondary Parallel", s.m_SecondaryParallel, limits::kSecondaryParallel),
        CheckCount("Secondary Meridian", s.m_SecondaryMeridian, limits::kSecondaryMeridian),
        CheckCount("Sides", s.m_Sides, limits::kSides),
        CheckFinite("Twist", s.m_Twist),
    };
    for (const auto& failure : checks) {
        if (failure) return failure;
    }
    return std::nullopt;
}

}  // namespace cupolith
