// The one number reader of the window's fields and the command line's
// options, and the text a field shows when it is refreshed.
#include <gtest/gtest.h>

#include <clocale>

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

TEST(FieldNumbers, RefreshShowsGeneralFormatWithFifteenDigits) {
    const std::pair<double, const char*> cases[] = {
        {0.5, "0.5"},
        {1.0, "1"},
        {1e-20, "1e-20"},
        {-5, "-5"},
        {1000, "1000"},
        {0.1 + 0.2, "0.3"},
        {123456789012345.0, "123456789012345"},
        {1234567890123456.0, "1.23456789012346e+15"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatNumber(value), text);
    EXPECT_EQ(FormatCount(65000), "65000");
    EXPECT_EQ(FormatCount(4225065000u), "4225065000");
}

}  // namespace
