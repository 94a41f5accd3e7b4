// Numbers in the file are "%lf" as the C locale writes them, whatever the
// locale of the process: a point, six decimals, "-0.000000" for a negative
// that rounds to zero.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>

#include "tests/support/child_process.h"
#include "tests/support/include_test_support.h"
#include "text/number_format.h"

using namespace cupolith;

namespace {

// Whatever WriteFixed6 returns sets the end of the string, so the text needs no terminating zero.
// The buffer is filled before the string is built from it, since both arguments are evaluated
// first.
std::string Fixed6(double value) {
    char text[kFixed6MaxChars];
    return std::string(text, WriteFixed6(text, value));
}

// The reference to compare with. It follows LC_NUMERIC, so it stands for the C locale's text only
// while that locale is set. snprintf cuts the text at the buffer's end instead of running past it.
std::string Printf(double value) {
    char text[kFixed6MaxChars + 16];
    std::snprintf(text, sizeof text, "%lf", value);
    return text;
}

TEST(WriteFixed6, EqualsPrintfInTheCLocale) {
    // A null name only asks for the current locale. Under a comma locale Printf would differ from
    // Fixed6 for every value.
    ASSERT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    // Picked for signs, carries and ties: 0.0078125 is exactly 2^-7, a true tie at the sixth
    // decimal, and 9007199254740993.0 is 2^53 + 1, which a double can only hold as 2^53.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  0.5,
                                  -1.25,
                                  1e-7,
                                  -1e-7,
                                  0.0000005,
                                  -0.0000005,
                                  0.0000015,
                                  0.0078125,
                                  0.9999995,
                                  0.99999949999,
                                  1.0000005,
                                  123456.7890,
                                  1e15 + 0.3,
                                  9007199254740993.0,
                                  1e22,
                                  1.7976931348623157e308,
                                  -1e300,
                                  4.9e-324,
                                  -2.2250738585072014e-308,
                                  0.039182,
                                  0.999229,
                                  6.283185308};
    // The fixed seed makes a failure come back on the next run with the same library.
    std::mt19937_64 random(20240601);
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-30, 30);
    for (int i = 0; i < 100000; ++i) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
    // Halfway cases of the sixth decimal and their neighbours.
    for (int i = 0; i < 20000; ++i) {
        // A remainder of 7 gives 7.5 / 1e6 = 0.0000075, midway between 0.000007 and 0.000008. Few
        // such ties are exact in binary, so the nearest doubles on both sides are tried as well.
        const double tie = (static_cast<double>(random() % 20000000) + 0.5) / 1e6;
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(-std::nextafter(tie, 1e9));
    }
    for (int i = 0; i < 20000; ++i) {
        double bits;
        const std::uint64_t pattern = random();
        // Random bits reach subnormal and huge values that the ranges above miss. Infinities and
        // NaN are left out.
        std::memcpy(&bits, &pattern, sizeof bits);
        if (std::isfinite(bits)) values.push_back(bits);
    }
    int mismatches = 0;
    for (double value : values) {
        // The count rises only on a difference and goes on past ten, so the final check shows the
        // full number while the log stays short.
        if (Fixed6(value) != Printf(value) && ++mismatches <= 10)
            ADD_FAILURE() << "value " << value << ": " << Fixed6(value) << " vs " << Printf(value);
    }
    EXPECT_EQ(mismatches, 0);
}

// A locale with a decimal comma, compiled into a private folder if the
// system has none: glibc then finds it through LOCPATH.
class CommaLocale {
public:
    CommaLocale() {
        for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "de_DE.utf8", "fr_FR.utf8"}) {
            // On success setlocale has already switched the whole process, so the object is both
            // the search and the switch. An empty m_name means that no locale was found.
            if (std::setlocale(LC_ALL, name)) {
                m_name = name;
                return;
            }
        }
        const int status = RunCommand("localedef -i de_DE -f UTF-8 " + ShellQuoted(m_folder / "de_DE.UTF-8")).status;
        if (status > 1) return;  // 1 only warns
        ::setenv("LOCPATH", m_folder.path().c_str(), 1);
        if (std::setlocale(LC_ALL, "de_DE.UTF-8")) m_name = "de_DE.UTF-8";
    }
    // The body runs before the members are destroyed, so the process has left the locale before
    // m_folder goes. A skipped or failed test gets here too, as both return from the test's
    // function.
    ~CommaLocale() {
        std::setlocale(LC_ALL, "C");
        ::unsetenv("LOCPATH");
    }
    const std::string& name() const { return m_name; }

private:
    TempFolder m_folder;
    std::string m_name;
};

TEST(WriteFixed6, SameFileUnderACommaLocale) {
    TempFolder folder;
    CDomeShape shape;
    shape.m_Smooth = 1;
    shape.m_MainDiagonal = 1.0;
    SetGrid(shape, 5, 2, 1, 4, 1);
    WriteOptions options;
    options.folder = folder / "c";
    std::filesystem::create_directory(options.folder);
    // Written before CommaLocale exists, so this is the text to match.
    const std::string expected = ReadFile(WriteIncludeFile(shape, "", options).path);

    CommaLocale locale;
    if (locale.name().empty()) GTEST_SKIP() << "no locale with a decimal comma can be made here";
    char comma[16];
    // Proves that the comma is in force for printf. Otherwise the comparison below could pass
    // without testing anything.
    std::snprintf(comma, sizeof comma, "%.1f", 0.5);
    ASSERT_STREQ(comma, "0,5") << "the locale " << locale.name() << " should write a comma";

    // A folder of its own keeps the second file apart from the first.
    options.folder = folder / "comma";
    std::filesystem::create_directory(options.folder);
    const std::string written = ReadFile(WriteIncludeFile(shape, "", options).path);
    EXPECT_EQ(written, expected);
    EXPECT_EQ(Fixed6(-1.25), "-1.250000");
}

}  // namespace
