// The 3MF's numbers: floats byte for byte as std::to_chars writes them,
// indices in decimal, and neither writing past the room it claims.
#include <gtest/gtest.h>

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

std::string Library(float value) {
    char text[64];
    return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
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

TEST(WriteShortestFloat, EqualsToCharsAtTheEdges) {
    for (const float value : EdgeFloats())
        EXPECT_EQ(Ours(value), Library(value)) << std::bit_cast<std::uint32_t>(value);
}

TEST(WriteShortestFloat, EqualsToCharsOnRandomFloats) {
    std::mt19937 random(20261222);
    // Any bit pattern, and coordinates in millimetres as a dome has them.
    std::uniform_int_distribution<std::uint32_t> bits;
    std::uniform_real_distribution<float> millimetres(-200.0f, 200.0f);
    for (int k = 0; k < 200000; ++k) {
        const float any = FromBits(bits(random));
        ASSERT_EQ(Ours(any), Library(any)) << std::bit_cast<std::uint32_t>(any);
        const float coordinate = millimetres(random);
        ASSERT_EQ(Ours(coordinate), Library(coordinate)) << coordinate;
    }
}

// Every float, on every core: some 40 s on 15 cores, so only when asked
// (CUPOLITH_EVERY_FLOAT=1); it passed when the writer was written.
TEST(WriteShortestFloat, EqualsToCharsOnEveryFloatWhenAsked) {
    if (std::getenv("CUPOLITH_EVERY_FLOAT") == nullptr) GTEST_SKIP() << "set CUPOLITH_EVERY_FLOAT=1 to run";
    const unsigned threads = std::max(1u, std::thread::hardware_concurrency());
    std::atomic<std::uint64_t> different{0};
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            char ours[kShortestFloatRoom], library[64];
            for (std::uint64_t bits = t; bits <= 0xFFFFFFFF; bits += threads) {
                const float value = FromBits(static_cast<std::uint32_t>(bits));
                const char* oursEnd = WriteShortestFloat(ours, value);
                const char* libraryEnd = std::to_chars(library, library + sizeof library, value).ptr;
                if (std::string_view(ours, oursEnd) != std::string_view(library, libraryEnd)) ++different;
            }
        });
    for (std::thread& worker : workers) worker.join();
    EXPECT_EQ(different.load(), 0u);
}

std::string Decimal(std::uint32_t n) {
    return Written([n](char* out) { return WriteDecimal(out, n); }, kDecimalRoom, kDecimalMaxChars);
}

TEST(WriteDecimal, EqualsToString) {
    std::vector<std::uint32_t> values = {0, std::numeric_limits<std::uint32_t>::max()};
    for (std::uint64_t power = 1; power <= 1000000000; power *= 10)
        values.insert(values.end(), {static_cast<std::uint32_t>(power - 1), static_cast<std::uint32_t>(power),
                                     static_cast<std::uint32_t>(power + 1), static_cast<std::uint32_t>(2 * power)});
    std::mt19937 random(7);
    for (int k = 0; k < 100000; ++k) values.push_back(random() >> (random() % 32));
    for (const std::uint32_t n : values) ASSERT_EQ(Decimal(n), std::to_string(n));
}

}  // namespace
