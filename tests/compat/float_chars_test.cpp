// The own floating-point text must give std's characters and doubles: the
// web edition writes its files with it.
#include "compat/float_chars.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace cupolith {
namespace {

// Runs own_chars and the standard library on the same input and demands equal results. For
// writing, each Writer pairs the two calls for one format and Text turns either call into a
// string, so edge values and random ones pass through every format. For reading, the value, the
// error and the place where parsing stopped are compared. The last two tests are about the end of
// the buffer: too little room must be reported, and exactly enough must do.
constexpr std::size_t kRoom = 1200;

// One way of writing a double: std's and the own one's texts.
struct Writer {
    const char* name;
    // Plain function pointers, so the outer lambdas in Writers must capture nothing; only the
    // inner ones capture v.
    std::string (*standard)(double);
    std::string (*own)(double);
};

template <class Call>
std::string Text(Call call) {
    // Fixed notation needs the most room: the largest double with six decimals has 309 digits, a
    // point and six more, 316 characters without a sign, and the smallest subnormal in shortest
    // fixed form takes 326.
    char buffer[kRoom];
    const std::to_chars_result result = call(buffer, buffer + kRoom);
    EXPECT_EQ(result.ec, std::errc());
    // to_chars writes no terminating zero, so the text's end comes from result.ptr.
    return std::string(buffer, result.ptr);
}

const std::vector<Writer>& Writers() {
    static const std::vector<Writer> writers = {
        {"shortest", [](double v) { return Text([&](char* a, char* b) { return std::to_chars(a, b, v); }); },
         [](double v) { return Text([&](char* a, char* b) { return own_chars::to_chars(a, b, v); }); }},
        {"shortest float",
         [](double v) { return Text([&](char* a, char* b) { return std::to_chars(a, b, static_cast<float>(v)); }); },
         [](double v) {
             // The cast picks the float overload, whose shortest digits need only read back as the
             // same float: 0.1 gives "0.1", though that float widened to double would need many
             // more digits.
             return Text([&](char* a, char* b) { return own_chars::to_chars(a, b, static_cast<float>(v)); });
         }},
        {"shortest fixed",
         [](double v) {
             return Text([&](char* a, char* b) { return std::to_chars(a, b, v, std::chars_format::fixed); });
         },
         [](double v) {
             return Text([&](char* a, char* b) { return own_chars::to_chars(a, b, v, std::chars_format::fixed); });
         }},
        {"six decimals",
         [](double v) {
             return Text([&](char* a, char* b) { return std::to_chars(a, b, v, std::chars_format::fixed, 6); });
         },
         [](double v) {
             return Text([&](char* a, char* b) { return own_chars::to_chars(a, b, v, std::chars_format::fixed, 6); });
         }},
        {"fifteen digits",
         [](double v) {
             return Text([&](char* a, char* b) { return std::to_chars(a, b, v, std::chars_format::general, 15); });
         },
         [](double v) {
             // Fifteen is the number of significant digits here, not of decimals, and trailing
             // zeros are dropped: 1200 stays "1200", while 1e15 has too large an exponent for
             // fixed notation and becomes "1e+15".
             return Text(
                 [&](char* a, char* b) { return own_chars::to_chars(a, b, v, std::chars_format::general, 15); });
         }},
    };
    return writers;
}

// Values whose texts take every turn: zeros and signs, the point moving
// past the digits, the tie between fixed and scientific, whole numbers
// past 2^53 whose digits are not the shortest ones followed by zeros, ties
// of six decimals, subnormals and the extremes.
const std::vector<double>& EdgeValues() {
    static const std::vector<double> values = {0.0,
                                               -0.0,
                                               1.0,
                                               -1.5,
                                               0.1,
                                               1e-4,
                                               1.5e-5,
                                               123456.0,
                                               1200.0,
                                               1e15,
                                               1e16,
                                               1e22,
                                               123456789012345680000.0,
                                               9007199254740993.0,
                                               4855574827186968576.0,
                                               0.0000005,
                                               0.0000015,
                                               2.5e-7,
                                               0.8526401643165841,
                                               std::numeric_limits<double>::denorm_min(),
                                               std::numeric_limits<double>::min(),
                                               std::numeric_limits<double>::max(),
                                               -std::numeric_limits<double>::max(),
                                               std::numeric_limits<double>::infinity(),
                                               -std::numeric_limits<double>::infinity()};
    return values;
}

TEST(FloatCharsTest, EdgeValuesWriteAsStdWritesThem) {
    // Comparing texts rather than numbers also checks the sign of zero: -0.0 must give "-0".
    for (const Writer& writer : Writers())
        for (double value : EdgeValues()) EXPECT_EQ(writer.own(value), writer.standard(value)) << writer.name;
}

TEST(FloatCharsTest, ManyValuesWriteAsStdWritesThem) {
    // The seed is fixed and the standard defines this engine's sequence, so a failure comes back
    // on the next run.
    std::mt19937_64 random(20240101);
    for (int k = 0; k < 200000; ++k) {
        double value;
        const std::uint64_t bits = random();
        switch (k % 3) {
            case 0: std::memcpy(&value, &bits, sizeof value); break;  // any double, NaNs left out below
            // The top 53 bits fit a double exactly, and scaled by 2^-53 they give a fraction in
            // [0, 1). The power of ten runs from 10^-20 to 10^19; k = 1 gives 10^-19.
            case 1: value = std::ldexp(static_cast<double>(bits >> 11), -53) * std::pow(10.0, k % 40 - 20); break;
            // Multiples of 1/1024 from -976.5625 to 976.5625. Some lie exactly between two texts
            // of six decimals, which tests the rounding of ties: 8/1024 is 0.0078125 and goes to
            // the even "0.007812", 24/1024 is 0.0234375 and goes to "0.023438".
            default: value = static_cast<double>(static_cast<std::int64_t>(bits % 2000001) - 1000000) / 1024.0;
        }
        if (std::isnan(value)) continue;
        // ASSERT ends the test at the first difference instead of reporting up to five for each
        // value; hexfloat prints the value exactly.
        for (const Writer& writer : Writers())
            ASSERT_EQ(writer.own(value), writer.standard(value)) << writer.name << " of " << std::hexfloat << value;
    }
}

TEST(FloatCharsTest, ReadsWhatStdReads) {
    // Besides whole numbers, these are texts refused at the start, such as "+1" and " 1", and
    // texts read only in part: "1e" gives 1 and stops before the e, "0x10" gives 0 and stops
    // before the x.
    const std::vector<std::string> texts = {
        "0",
        "-0",
        "1.5",
        ".5",
        "5.",
        "1.e5",
        "1e",
        "1e+",
        "1e-5x",
        "00012",
        "0x10",
        "+1",
        " 1",
        "",
        "-",
        ".",
        "e5",
        "inf",
        "-Infinity",
        "infx",
        "nan(abc)",
        "nan(",
        "1e400",
        "-1e400",
        "1e-400",
        "4e-320",
        "1e-310",
        "0.8526401643165841",
        "179769313486231580793728971405303415079934132710037826936173778980444968292764750946649017977587207096330286416692887910946555547851940402630657488671505820681908902000708383676273854845817711531764475730270069855571366959622842914819860834936475292719074168444365510704342711559699508093042880177904174497791.9"};
    for (const std::string& text : texts) {
        // Both start from the same value, so where from_chars fails and leaves its argument alone,
        // as for "", the comparison below still sees 7.0 on both sides.
        double standard = 7.0;
        double own = 7.0;
        const char* end = text.data() + text.size();
        const std::from_chars_result a = std::from_chars(text.data(), end, standard);
        const std::from_chars_result b = own_chars::from_chars(text.data(), end, own);
        EXPECT_EQ(b.ptr - text.data(), a.ptr - text.data()) << text;
        EXPECT_EQ(b.ec, a.ec) << text;
        // NaNs may differ in sign and payload, so being NaN is enough. Other values must match bit
        // for bit, as == would take 0 for the -0 that "-0" must give.
        if (std::isnan(standard))
            EXPECT_TRUE(std::isnan(own)) << text;
        else
            EXPECT_EQ(std::memcmp(&own, &standard, sizeof own), 0) << text;
    }
}

TEST(FloatCharsTest, TooLittleRoomIsTold) {
    char buffer[4];
    // The shortest text, "0.123456", has eight characters and the buffer holds four. The returned
    // pointer must then be the buffer's end, as std has it.
    const std::to_chars_result result = own_chars::to_chars(buffer, buffer + sizeof buffer, 0.123456);
    EXPECT_EQ(result.ec, std::errc::value_too_large);
    EXPECT_EQ(result.ptr, buffer + sizeof buffer);
}

TEST(FloatCharsTest, RoomOfTheTextsOwnLengthIsEnough) {
    for (const double value : {-0.5, 0.25, -12.5}) {
        const std::string text = Text([&](char* a, char* b) { return std::to_chars(a, b, value); });
        // Exactly as long as std's text, four characters for "-0.5", so the own writer may not ask
        // for spare room or a terminator. A character it failed to write would remain as '?'.
        std::string room(text.size(), '?');
        const std::to_chars_result result = own_chars::to_chars(room.data(), room.data() + room.size(), value);
        EXPECT_EQ(result.ec, std::errc()) << text;
        EXPECT_EQ(room, text);
        // One character less must be refused, which fixes the limit from the other side. The
        // contents of room are not looked at after this call.
        EXPECT_EQ(own_chars::to_chars(room.data(), room.data() + room.size() - 1, value).ec, std::errc::value_too_large)
            << text;
    }
}

}  // namespace
}  // namespace cupolith
