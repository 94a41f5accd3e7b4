// The 3MF's numbers: floats in the texts std::to_chars gives with room to
// spare, each reading back as the same float (by std::from_chars, a reader
// of its own) in the fewest characters; indices in decimal; neither writing
// past the room it claims.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "text/model_numbers.h"

using namespace cupolith;

namespace {

constexpr char kUntouched = '\x7f';

// The text a writer gives at the start of a buffer of `room` bytes and as
// many untouched after it; fails if it wrote past its room or its text is
// longer than claimed.
template <typename Write>
std::string Written(Write write, std::size_t room, std::size_t mostChars) {
    std::vector<char> buffer(2 * room, kUntouched);
    const char* end = write(buffer.data());
    for (std::size_t k = room; k < buffer.size(); ++k)
        if (buffer[k] != kUntouched) ADD_FAILURE() << "wrote past its room, at byte " << k;
    EXPECT_LE(static_cast<std::size_t>(end - buffer.data()), mostChars);
    return std::string(static_cast<const char*>(buffer.data()), end);
}

std::string Ours(float value) {
    return Written([value](char* out) { return WriteShortestFloat(out, value); }, kShortestFloatRoom,
                   kShortestFloatMaxChars);
}

float FromBits(std::uint32_t bits) { return std::bit_cast<float>(bits); }

// Floats where the notation or the method changes: zeros, subnormals, the
// ends of the range, powers of two (whose lower neighbour is nearer) and
// of ten, where fixed and scientific notation trade places, whole numbers
// past 2^24 (fixed notation shows the float's own digits), halves.
std::vector<float> EdgeFloats() {
    std::vector<float> values = {0.0f,
                                 -0.0f,
                                 std::numeric_limits<float>::denorm_min(),
                                 -std::numeric_limits<float>::denorm_min(),
                                 FromBits(0x007FFFFF),
                                 std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::max(),
                                 std::numeric_limits<float>::lowest(),
                                 std::numeric_limits<float>::infinity(),
                                 -std::numeric_limits<float>::infinity(),
                                 std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::quiet_NaN(),
                                 0.1f,
                                 0.2f,
                                 0.3f,
                                 1.0f / 3.0f,
                                 0.001f,
                                 0.0001f,
                                 0.00012f,
                                 0.000123f,
                                 1.5e-7f,
                                 123456.7f,
                                 1234567.0f,
                                 9999999.0f,
                                 16777216.0f,
                                 16777218.0f,
                                 67108944.0f,
                                 1e8f,
                                 123456789.0f,
                                 1e10f,
                                 3.4028234e38f,
                                 8388608.5f,
                                 0.5f,
                                 1.5f,
                                 2.5f,
                                 99.999992f,
                                 -12.345678f};
    for (int e = -149; e <= 127; ++e) {
        const float power = std::ldexp(1.0f, e);
        values.insert(values.end(), {power, std::nextafter(power, 0.0f),
                                     std::nextafter(power, std::numeric_limits<float>::infinity())});
    }
    for (int e = -45; e <= 38; ++e) {
        const float power = std::pow(10.0f, static_cast<float>(e));
        values.insert(values.end(), {power, std::nextafter(power, 0.0f),
                                     std::nextafter(power, std::numeric_limits<float>::infinity())});
    }
    return values;
}

// The texts of floats where the notation changes: fixed notation up to
// the length of the scientific one, fixed on a tie; a whole number past
// 2^24 in its own digits, as exact as any of its length.
TEST(WriteShortestFloat, WritesTheKnownTexts) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0"},
        {-0.0f, "-0"},
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {0.5f, "0.5"},
        {-12.345678f, "-12.345678"},
        {99.999992f, "99.99999"},
        {0.001f, "0.001"},
        {0.0001f, "1e-04"},
        {0.00012f, "0.00012"},
        {1e-5f, "1e-05"},
        {1.5e-7f, "1.5e-07"},
        {100.0f, "100"},
        {123456.7f, "123456.7"},
        {1e6f, "1e+06"},
        {8388608.0f, "8388608"},
        {12345678.0f, "12345678"},
        {16777218.0f, "16777218"},
        {67108944.0f, "67108944"},
        {123456789.0f, "123456792"},
        {1e8f, "1e+08"},
        {1e10f, "1e+10"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::lowest(), "-3.4028235e+38"},
        {std::numeric_limits<float>::min(), "1.1754944e-38"},
        {-1.2345678e-38f, "-1.2345678e-38"},
        {FromBits(0x83AA242D), "-1.00000075e-36"},  // as long as a float's text gets
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
        {-std::numeric_limits<float>::quiet_NaN(), "-nan"},
    };
    for (const auto& [value, text] : cases) EXPECT_EQ(Ours(value), text) << std::bit_cast<std::uint32_t>(value);
}

// A text's value as significand · 10^exponent, the significand without a
// trailing zero (or 0 alone).
struct Decimal {
    std::uint64_t significand;
    int exponent;
};

int DigitCount(std::uint64_t n) { return n < 10 ? 1 : 1 + DigitCount(n / 10); }

Decimal Normalised(Decimal decimal) {
    while (decimal.significand != 0 && decimal.significand % 10 == 0) {
        decimal.significand /= 10;
        ++decimal.exponent;
    }
    return decimal;
}

// "-12.5", "1.5e-07", "3e+38": the sign aside.
Decimal DecimalOf(std::string_view text) {
    if (text.starts_with('-')) text.remove_prefix(1);
    Decimal decimal{0, 0};
    bool point = false;
    std::size_t k = 0;
    for (; k < text.size() && text[k] != 'e'; ++k) {
        if (text[k] == '.') {
            point = true;
            continue;
        }
        decimal.significand = 10 * decimal.significand + static_cast<std::uint64_t>(text[k] - '0');
        if (point) --decimal.exponent;
    }
    if (k < text.size()) {
        const char* first = text.data() + k + 1;
        if (*first == '+') ++first;
        int power = 0;
        std::from_chars(first, text.data() + text.size(), power);
        decimal.exponent += power;
    }
    return Normalised(decimal);
}

// A decimal's length in each notation, the sign aside: "0.00012" and
// "1.2e-04", "16777218" and "1.6777218e+07".
std::size_t FixedLength(Decimal decimal) {
    const int digits = DigitCount(decimal.significand);
    const int e = decimal.exponent;
    const int whole = digits + e;  // digits before the point
    return static_cast<std::size_t>(e >= 0 ? whole : whole > 0 ? digits + 1 : 2 - e);
}
std::size_t ScientificLength(Decimal decimal) {
    const int digits = DigitCount(decimal.significand);
    const int power = std::abs(digits - 1 + decimal.exponent);
    return static_cast<std::size_t>(digits + (digits > 1 ? 1 : 0) + 2 + (power >= 100 ? 3 : 2));
}
std::size_t ShortestLength(Decimal decimal) { return std::min(FixedLength(decimal), ScientificLength(decimal)); }

// True when the decimal, read by std::from_chars, is the float `magnitude`.
bool ReadsBackAs(Decimal decimal, float magnitude) {
    const std::string text = std::to_string(decimal.significand) + "e" + std::to_string(decimal.exponent);
    float back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    return error == std::errc() && end == text.data() + text.size() &&
           std::bit_cast<std::uint32_t>(back) == std::bit_cast<std::uint32_t>(magnitude);
}

// The text reads back as the float itself, in the shorter notation of its
// digits, and no decimal of fewer digits that reads back as the float
// takes fewer characters. The decimals that read back as a float make an
// interval around the text's own value: of those with j digits, the two
// around that value are in it if any is, and if none is, none of fewer
// digits is either (each is one of j digits too).
void ExpectShortestExact(float value) {
    const std::string text = Ours(value);
    float back = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), back);
    ASSERT_TRUE(error == std::errc() && end == text.data() + text.size()) << text << " does not read";
    ASSERT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(value)) << text;
    const Decimal decimal = DecimalOf(text);
    const std::size_t sign = std::signbit(value) ? 1 : 0;
    EXPECT_EQ(text.size(), sign + ShortestLength(decimal)) << text;
    EXPECT_EQ(text.find('e') == std::string::npos, FixedLength(decimal) <= ScientificLength(decimal)) << text;
    const float magnitude = std::fabs(value);
    const int digits = DigitCount(decimal.significand);
    std::uint64_t scale = 1;
    for (int fewer = 1; fewer < digits; ++fewer) {
        scale *= 10;
        const std::uint64_t below = decimal.significand / scale;
        bool anyReadsBack = false;
        for (const std::uint64_t significand : {below, below + 1}) {
            const Decimal shorter = Normalised({significand, decimal.exponent + fewer});
            if (shorter.significand == 0 || !ReadsBackAs(shorter, magnitude)) continue;
            anyReadsBack = true;
            EXPECT_GE(ShortestLength(shorter), ShortestLength(decimal))
                << shorter.significand << "e" << shorter.exponent << " is shorter than " << text;
        }
        if (!anyReadsBack) break;
    }
}

// The text std::to_chars gives with room to spare: the writer's room holds
// every float's text.
std::string Roomy(float value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

TEST(WriteShortestFloat, FitsItsRoomAtTheEdges) {
    for (const float value : EdgeFloats()) EXPECT_EQ(Ours(value), Roomy(value)) << std::bit_cast<std::uint32_t>(value);
}

TEST(WriteShortestFloat, ReadsBackInTheFewestCharactersAtTheEdges) {
    for (const float value : EdgeFloats())
        if (std::isfinite(value)) ExpectShortestExact(value);
}

TEST(WriteShortestFloat, ReadsBackInTheFewestCharactersOnRandomFloats) {
    std::mt19937 random(20261222);
    // Any bit pattern, and coordinates in millimetres as a dome has them.
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_real_distribution<float> millimetres(-200.0f, 200.0f);
    for (int k = 0; k < 200000 && !HasFailure(); ++k) {
        const float any = FromBits(bits(random));
        if (std::isfinite(any)) {
            ASSERT_EQ(Ours(any), Roomy(any)) << std::bit_cast<std::uint32_t>(any);
            ExpectShortestExact(any);
        }
        const float coordinate = millimetres(random);
        ASSERT_EQ(Ours(coordinate), Roomy(coordinate)) << coordinate;
        ExpectShortestExact(coordinate);
    }
}

// Every float, on every core, when asked (CUPOLITH_EVERY_FLOAT=1): the
// writer's room holds each one's text.
TEST(WriteShortestFloat, FitsItsRoomOnEveryFloatWhenAsked) {
    if (std::getenv("CUPOLITH_EVERY_FLOAT") == nullptr) GTEST_SKIP() << "set CUPOLITH_EVERY_FLOAT=1 to run";
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> different{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            char ours[kShortestFloatRoom], roomy[64];
            for (std::uint64_t bits = t; bits <= 0xFFFFFFFF; bits += threads) {
                const float value = FromBits(static_cast<std::uint32_t>(bits));
                const char* oursEnd = WriteShortestFloat(ours, value);
                const char* roomyEnd = std::to_chars(roomy, roomy + sizeof roomy, value).ptr;
                if (std::string_view(ours, oursEnd) != std::string_view(roomy, roomyEnd)) ++different;
            }
        });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(different.load(), 0u);
}

std::string IndexText(std::uint32_t n) {
    return Written([n](char* out) { return WriteDecimal(out, n); }, kDecimalRoom, kDecimalMaxChars);
}

TEST(WriteDecimal, EqualsToString) {
    std::vector<std::uint32_t> values = {0, std::numeric_limits<std::uint32_t>::max()};
    for (std::uint64_t power = 1; power <= 1000000000; power *= 10)
        values.insert(values.end(), {static_cast<std::uint32_t>(power - 1), static_cast<std::uint32_t>(power),
                                     static_cast<std::uint32_t>(power + 1), static_cast<std::uint32_t>(2 * power)});
    std::mt19937 random(7);
    for (int k = 0; k < 100000; ++k) values.push_back(random() >> (random() % 32));
    for (const std::uint32_t n : values) ASSERT_EQ(IndexText(n), std::to_string(n));
}

}  // namespace
