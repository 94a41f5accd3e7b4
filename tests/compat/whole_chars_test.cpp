// The inline whole-number text must give std::to_chars's characters, and
// WriteDigits its fixed count of digits with the leading zeros.
#include "compat/whole_chars.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace cupolith {
namespace {

std::string StdWhole(std::uint64_t n) {
    char text[24];
    return std::string(text, std::to_chars(text, text + sizeof text, n).ptr);
}

std::string OwnWhole(std::uint64_t n) {
    char text[24];
    return std::string(text, whole_chars::WriteWhole(text, n));
}

// Every digit count on both sides of its power of ten, and the 32-bit and
// 64-bit ends, where the eight-digit steps split.
std::vector<std::uint64_t> DigitCountEdges() {
    std::vector<std::uint64_t> values = {0, std::numeric_limits<std::uint32_t>::max(),
                                         std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1,
                                         std::numeric_limits<std::uint64_t>::max()};
    for (std::uint64_t power = 1; power <= std::numeric_limits<std::uint64_t>::max() / 10; power *= 10)
        values.insert(values.end(), {power - 1, power, power + 1, power * 10 - 1});
    return values;
}

TEST(WholeCharsTest, EdgeValuesWriteAsStdWritesThem) {
    for (std::uint64_t n : DigitCountEdges()) EXPECT_EQ(OwnWhole(n), StdWhole(n)) << n;
}

TEST(WholeCharsTest, ManyValuesWriteAsStdWritesThem) {
    std::mt19937_64 random(20240102);
    for (int k = 0; k < 100000; ++k) {
        const std::uint64_t n = random() >> (k % 64);
        ASSERT_EQ(OwnWhole(n), StdWhole(n)) << n;
    }
}

TEST(WholeCharsTest, DigitsKeepTheirLeadingZeros) {
    struct Case {
        std::uint64_t n;
        int count;
        const char* text;
    };
    const Case cases[] = {{0, 1, "0"},
                          {0, 3, "000"},
                          {7, 2, "07"},
                          {42, 5, "00042"},
                          {12345678, 9, "012345678"},
                          {123456789, 17, "00000000123456789"},
                          {12345678901234567, 17, "12345678901234567"}};
    for (const Case& c : cases) {
        char text[24];
        const char* const end = whole_chars::WriteDigits(text, c.n, c.count);
        EXPECT_EQ(std::string(static_cast<const char*>(text), end), c.text) << c.n << " in " << c.count;
    }
}

}  // namespace
}  // namespace cupolith
