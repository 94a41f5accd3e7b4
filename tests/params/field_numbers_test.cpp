// The one number reader of the window's fields and the command line's
// options, and the text a field shows when it is refreshed.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>

#include "params/field_numbers.h"

using namespace cupolith;

namespace {

struct CountCase {
    const char* text;
    std::optional<std::uint32_t> value;
};

TEST(FieldNumbers, CountsAcceptPlainDecimalsWithBlanksAround) {
    const CountCase cases[] = {
        {"5", 5u},
        {"  65000\t", 65000u},
        {"0", 0u},
        {"007", 7u},
        {"4294967295", 4294967295u},
        {"4294967296", {}},
        {"", {}},
        {"   ", {}},
        {"-1", {}},
        {"+3", {}},
        {"3.0", {}},
        {"1 2", {}},
        {"12a", {}},
        {"0x10", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseCount(c.text), c.value) << '"' << c.text << '"';
}

struct NumberCase {
    const char* text;
    std::optional<double> value;
};

TEST(FieldNumbers, NumbersTakeAPointWhateverTheLocale) {
    // A locale with a decimal comma must not change what the fields accept.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const NumberCase cases[] = {
        {"0.5", 0.5},    {" -2.25 ", -2.25}, {"+3", 3.0},   {".5", 0.5}, {"5.", 5.0}, {"1e-20", 1e-20},
        {"1E3", 1000.0}, {"-0", -0.0},       {"2,5", {}},   {"", {}},    {"abc", {}}, {"inf", {}},
        {"nan", {}},     {"1e999", {}},      {"0x1p3", {}}, {"--1", {}}, {"+-1", {}}, {"1.2.3", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseNumber(c.text), c.value) << '"' << c.text << '"';
    std::setlocale(LC_NUMERIC, saved.c_str());
}

// Fifteen digits where they read back the same, more only where needed.
TEST(FieldNumbers, RefreshShowsGeneralFormatWithFifteenDigitsOrTheFewestThatReadBack) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.5"},
        {1.0, "1"},
        {1e-20, "1e-20"},
        {-5, "-5"},
        {1000, "1000"},
        {0.3, "0.3"},
        {0.1 + 0.2, "0.30000000000000004"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1234567890123456"},
        {1.5e15, "1.5e+15"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text);
    EXPECT_EQ(FormatCount(65000), "65000");
    EXPECT_EQ(FormatCount(4225065000u), "4225065000");
}

// Every double the record may hold is shown as a text that reads back as
// that very double, its sign included: the ends of the range, the smallest
// normal and denormal numbers, and the numbers whose shortest text is long.
TEST(FieldNumbers, EveryFiniteDoubleReadsBackFromItsText) {
    const double denormal = std::numeric_limits<double>::denorm_min();
    const std::pair<double, const char*> cases[] = {
        {DBL_MAX, "1.7976931348623157e+308"},
        {-DBL_MAX, "-1.7976931348623157e+308"},
        {DBL_MIN, "2.2250738585072014e-308"},
        {-DBL_MIN, "-2.2250738585072014e-308"},
        {std::nextafter(DBL_MIN, 0.0), "2.225073858507201e-308"},
        {denormal, "4.94065645841247e-324"},
        {-denormal, "-4.94065645841247e-324"},
        {DBL_MIN / 3, "7.41691286169067e-309"},
        {0.1, "0.1"},
        {1e21, "1e+21"},
        {0.0, "0"},
        {-0.0, "-0"},
        {std::nextafter(1.0, 2.0), "1.0000000000000002"},
        {0.7999999999999999, "0.7999999999999999"},
        {9007199254740992.0, "9007199254740992"},
    };
    for (const auto& [value, text] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(FormatNumber(value), text);
        const std::optional<double> back = ParseNumber(FormatNumber(value));
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(std::bit_cast<std::uint64_t>(*back), std::bit_cast<std::uint64_t>(value));
    }
}

}  // namespace
