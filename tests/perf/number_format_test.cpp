// WriteFixed6 against the C library's "%lf" in the C locale, on the values
// where a quick formatter goes wrong: exact halves of the last decimal, their
// neighbours one bit away, every magnitude, signs and zeros.
#include <gtest/gtest.h>
#include <locale.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "text/number_format.h"

using namespace cupolith;

namespace {

// printf in the C locale, for the calling thread only.
class CLocaleScope {
public:
    CLocaleScope() : m_c(newlocale(LC_ALL_MASK, "C", nullptr)), m_previous(uselocale(m_c)) {}
    ~CLocaleScope() {
        uselocale(m_previous);
        freelocale(m_c);
    }
    CLocaleScope(const CLocaleScope&) = delete;
    CLocaleScope& operator=(const CLocaleScope&) = delete;

private:
    locale_t m_c;
    locale_t m_previous;
};

struct Mismatch {
    double value;
    std::string ours;
    std::string printf;
};

class Checker {
public:
    void Check(double value) {
        ++m_checked;
        char ours[kFixed6MaxChars];
        char theirs[kFixed6MaxChars + 8];
        const char* end = WriteFixed6(ours, value);
        const int n = std::snprintf(theirs, sizeof theirs, "%lf", value);
        const std::string_view a(ours, static_cast<std::size_t>(end - ours));
        const std::string_view b(theirs, static_cast<std::size_t>(n));
        if (a != b && m_mismatches.size() < 10) m_mismatches.push_back({value, std::string(a), std::string(b)});
        m_failed += a != b;
    }
    // A value and its neighbours up to `reach` representable doubles away.
    void CheckAround(double value, int reach) {
        Check(value);
        double up = value;
        double down = value;
        for (int k = 0; k < reach; ++k) {
            up = std::nextafter(up, HUGE_VAL);
            down = std::nextafter(down, -HUGE_VAL);
            Check(up);
            Check(down);
        }
    }
    std::uint64_t checked() const { return m_checked; }
    std::uint64_t failed() const { return m_failed; }
    const std::vector<Mismatch>& mismatches() const { return m_mismatches; }

private:
    std::uint64_t m_checked = 0;
    std::uint64_t m_failed = 0;
    std::vector<Mismatch> m_mismatches;
};

// Runs `count` cases split over a few threads, each with its own generator,
// and reports every mismatch with the first few values.
void CheckMany(std::uint64_t count, const std::function<void(Checker&, std::mt19937_64&)>& one) {
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<Checker> checkers(threads);
    std::vector<std::thread> workers;
    for (unsigned t = 0; t < threads; ++t) {
        workers.emplace_back([&, t] {
            const CLocaleScope c;
            std::mt19937_64 random(0x5eed0000u + t);
            for (std::uint64_t k = t; k < count; k += threads) one(checkers[t], random);
        });
    }
    for (auto& w : workers) w.join();
    std::uint64_t checked = 0;
    std::uint64_t failed = 0;
    for (const Checker& c : checkers) {
        checked += c.checked();
        failed += c.failed();
        for (const Mismatch& m : c.mismatches()) {
            ADD_FAILURE() << "value " << std::bit_cast<std::uint64_t>(m.value) << " (%a " <<
                [&] {
                    char hex[64];
                    std::snprintf(hex, sizeof hex, "%a", m.value);
                    return std::string(hex);
                }() << "): ours \""
                          << m.ours << "\", printf \"" << m.printf << "\"";
        }
    }
    EXPECT_EQ(failed, 0u) << "of " << checked << " values";
    EXPECT_GE(checked, count);
}

double Sign(std::mt19937_64& random, double magnitude) { return (random() & 1) ? -magnitude : magnitude; }

}  // namespace

TEST(WriteFixed6, MatchesPrintfOnSmallAndSpecialValues) {
    const CLocaleScope c;
    Checker checker;
    const double values[] = {0.0,
                             -0.0,
                             0.5,
                             -1.25,
                             1.0,
                             0.0078125,  // 7812.5 millionths: the even neighbour 7812
                             0.0234375,  // 23437.5: rounds up to the even 23438
                             -0.0078125,
                             0.0000005,  // just above or below the half, as the binary value falls
                             -0.0000005,
                             -0.0000004,  // rounds to a negative zero
                             -1e-300,
                             4.9406564584124654e-324,
                             -4.9406564584124654e-324,
                             2.2250738585072014e-308,
                             0.9999995,
                             0.99999949999999994,
                             9.9999995,
                             999999.9999995,
                             8796093.022208,
                             8796093.0222085,
                             1e15,
                             123456789012345678.0,
                             9007199254740993.0,
                             1.7976931348623157e308,
                             -1.7976931348623157e308,
                             1e308,
                             0.1,
                             0.2,
                             0.3,
                             2.5,
                             3.5,
                             0.999229,
                             0.039182};
    for (double v : values) checker.CheckAround(v, 4);
    for (const Mismatch& m : checker.mismatches())
        ADD_FAILURE() << m.value << ": ours \"" << m.ours << "\", printf \"" << m.printf << "\"";
    EXPECT_EQ(checker.failed(), 0u);
}

TEST(WriteFixed6, NeverWritesPastItsRoom) {
    // The longest text: the largest double, its 309 digits, sign and decimals.
    char buffer[kFixed6MaxChars];
    const char* end = WriteFixed6(buffer, -1.7976931348623157e308);
    EXPECT_EQ(end - buffer, 1 + 309 + 1 + 6);
    EXPECT_LE(static_cast<std::size_t>(end - buffer), kFixed6MaxChars);
}

// Every odd multiple of 1/128 is an exact tie at the sixth decimal (its
// millionths end in .5), and nothing else is: the even rule decides these.
TEST(WriteFixed6, MatchesPrintfOnExactTiesAndTheirNeighbours) {
    CheckMany(3'000'000, [](Checker& c, std::mt19937_64& random) {
        const int bits = static_cast<int>(random() % 53) + 1;
        const std::uint64_t odd = (random() >> (64 - bits)) | 1;
        c.CheckAround(Sign(random, std::ldexp(static_cast<double>(odd), -7)), 2);
    });
}

// The doubles nearest k + 0.5 millionths, as far as a scaled value can
// be from its true product, and a few bits on either side.
TEST(WriteFixed6, MatchesPrintfNearHalfMillionths) {
    CheckMany(2'500'000, [](Checker& c, std::mt19937_64& random) {
        const int digits = static_cast<int>(random() % 18);
        const double k = std::floor(std::ldexp(static_cast<double>(random() >> 11), -53) * std::pow(10.0, digits));
        c.CheckAround(Sign(random, (k + 0.5) / 1e6), 3);
    });
}

// Coordinates as a dome writes them: |x| below ten, any bits.
TEST(WriteFixed6, MatchesPrintfOnCoordinates) {
    CheckMany(10'000'000, [](Checker& c, std::mt19937_64& random) {
        const double unit = std::ldexp(static_cast<double>(random() >> 11), -53);
        const int exponent = static_cast<int>(random() % 40) - 36;
        c.Check(Sign(random, std::ldexp(unit, exponent + 4)));
    });
}

// Random bit patterns: every exponent, subnormals included, mostly far
// beyond the quick path's range.
TEST(WriteFixed6, MatchesPrintfOnRandomBitPatterns) {
    CheckMany(1'000'000, [](Checker& c, std::mt19937_64& random) {
        double v = std::bit_cast<double>(random());
        while (!std::isfinite(v)) v = std::bit_cast<double>(random());
        c.Check(v);
    });
}

// Around the edge of the quick path and the decimal carries: values whose
// millionths end in 999999 or sit on a power of ten.
TEST(WriteFixed6, MatchesPrintfAcrossCarriesAndMagnitudes) {
    CheckMany(2'000'000, [](Checker& c, std::mt19937_64& random) {
        const int power = static_cast<int>(random() % 22) - 6;
        const double ten = std::pow(10.0, power);
        const double near = ten - ((random() & 1) ? 5e-7 : 0.0);
        c.CheckAround(Sign(random, near * static_cast<double>(1 + random() % 9)), 3);
        const double scaled = std::ldexp(1.0, static_cast<int>(random() % 70) - 20);
        c.CheckAround(Sign(random, scaled), 2);
    });
}
