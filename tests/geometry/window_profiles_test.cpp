// The window profiles: one window's shape, the angles where the remainders
// change sign, and a count of zero windows per side.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "geometry/dome_shape.h"
#include "geometry/window_profiles.h"
#include "value_checks.h"

using namespace cupolith;

using geometry_test::kFourDecimals;
using geometry_test::SameDouble;

namespace {

using geometry_test::kPi;
// AngleOfPhase divides by a literal 5, the product of these two counts, so all three have to
// change together.
constexpr double kSides = 5;
constexpr double kPerSide = 1;

const WindowProfile& Profile(int index) { return kWindowProfiles.at(static_cast<std::size_t>(index)); }

// Five sides and one window per side: x = 5 * angle.
double AngleOfPhase(double x) { return x / 5; }

// The index is the profile's place in kWindowProfiles and also the row's own place in kRows.
struct ProfileRow {
    int index;
    const char* label;
    double atZero;
    double at[4];  // x = pi/4, 3 pi/4, 5 pi/4, 7 pi/4
};

// Rows stay in index order, because SquaresAreExact looks them up by position. The figures follow
// from the formulas below: Sinus at pi/4 is (1 - 0.7071) / 2 = 0.1464, and Moscou there has s =
// 0.3827, so (0.2346 cubed - 1) * -0.5 = 0.4935.
const ProfileRow kRows[] = {
    {0, "Cycloide", 0, {0.3827, 0.9239, 0.9239, 0.3827}},
    {1, "Scie", 0, {0.125, 0.375, 0.625, 0.875}},
    {2, "Sinus", 0, {0.1464, 0.8536, 0.8536, 0.1464}},
    {3, "Droite", 0, {0.25, 0.75, 0.75, 0.25}},
    {4, "Chapeau", 0, {0.4137, 0.8663, 0.8663, 0.4137}},
    {5, "Carree", 0, {0, 1, 1, 0}},
    {6, "Sans", 0, {0, 0, 0, 0}},
    {7, "ChapeauInverse", 0.36, {0.1337, 0.5863, 0.5863, 0.1337}},
    {8, "CycloideInverse", 0, {0.0761, 0.6173, 0.6173, 0.0761}},
    {9, "Etage", 0, {0, 0.5, 1, 0.5}},
    {10, "AutreEtage", 0.0670, {0.0670, 0.5, 0.9330, 0.5}},
    {11, "Moscou", 0, {0.4935, 0.8046, 0.8046, 0.4935}},
    {12, "MoscouInverse", 1, {0.8046, 0.4935, 0.4935, 0.8046}},
    {13, "Carree decalee", 0, {0, 0, 1, 1}},
};

TEST(WindowProfiles, AtAngleZero) {
    for (const ProfileRow& row : kRows) {
        SCOPED_TRACE(row.label);
        const WindowProfile& profile = Profile(row.index);
        // A wrong label ends the test here, since the figures would then be held against another
        // profile.
        ASSERT_STREQ(profile.label, row.label);
        EXPECT_NEAR(profile.function(0, kSides, kPerSide), row.atZero, kFourDecimals);
    }
}

TEST(WindowProfiles, AtTheFourOddEighthsOfOneWindow) {
    for (const ProfileRow& row : kRows) {
        const WindowProfile& profile = Profile(row.index);
        ASSERT_STREQ(profile.label, row.label);
        for (int i = 0; i < 4; ++i) {
            // The odd eighths lie between the jumps of the stepped profiles, which come at
            // multiples of pi/2 or at odd multiples of pi/6, so rounding in x / 5 * 5 cannot tip a
            // value onto the next step.
            const double x = kPi * 0.25 * (2 * i + 1);
            SCOPED_TRACE(std::string(row.label) + " at x = " + std::to_string(2 * i + 1) + " pi/4");
            EXPECT_NEAR(profile.function(AngleOfPhase(x), kSides, kPerSide), row.at[i], kFourDecimals);
        }
    }
}

// The square profiles give whole values exactly.
TEST(WindowProfiles, SquaresAreExact) {
    const int steps[] = {5, 6, 13};
    for (int index : steps) {
        const ProfileRow& row = kRows[index];
        const WindowProfile& profile = Profile(index);
        for (int i = 0; i < 4; ++i) {
            const double x = kPi * 0.25 * (2 * i + 1);
            SCOPED_TRACE(std::string(row.label) + " at x = " + std::to_string(2 * i + 1) + " pi/4");
            EXPECT_EQ(profile.function(AngleOfPhase(x), kSides, kPerSide), row.at[i]);
        }
    }
    // ChapeauInverse at 0 is 1 - (2 + 1 - 1) * 0.32. The expected value is written as the same
    // subtraction so that it rounds the same way.
    EXPECT_EQ(Profile(7).function(0, kSides, kPerSide), 1 - 0.64);
    EXPECT_EQ(Profile(12).function(0, kSides, kPerSide), 1.0);
}

// The steps are centred on multiples of pi/3, with edges pi/6 to either side. For j = 2 the
// remainder is pi/6, and cos(pi/6 - 2 pi/3) = 0 gives 0.5. The last two values repeat the first
// two, one window on.
TEST(WindowProfiles, AutreEtageStepsOfAThirdOfPi) {
    const double values[] = {0.0670, 0.0670, 0.5, 0.9330, 0.9330, 0.5, 0.0670, 0.0670};
    for (int j = 0; j < 8; ++j) {
        SCOPED_TRACE(j);
        const double middleOfStep = j * (kPi / 3);
        EXPECT_NEAR(Profile(10).function(AngleOfPhase(middleOfStep), kSides, kPerSide), values[j], kFourDecimals);
    }
}

TEST(WindowProfiles, ChapeauPeaksAtOneWhereCosineIsMinusAQuarter) {
    // With c = cos x the profile is (3 - c - 2 c * c) * 0.32, which is largest at c = -1/4: 3.125
    // * 0.32 = 1. At x = pi, c is -1 and the value falls back to 2 * 0.32 = 0.64.
    const double peak = std::acos(-0.25);
    EXPECT_NEAR(Profile(4).function(AngleOfPhase(peak), kSides, kPerSide), 1.0, 1e-12);
    EXPECT_NEAR(Profile(4).function(AngleOfPhase(kPi), kSides, kPerSide), 0.64, 1e-12);
    // The inverse's pi + x is made of the ten-digit pi: 1e-10 off its zero.
    EXPECT_NEAR(Profile(7).function(AngleOfPhase(std::acos(0.25)), kSides, kPerSide), 0.0, 1e-9);
    EXPECT_NEAR(Profile(7).function(AngleOfPhase(kPi), kSides, kPerSide), 1.0, 1e-12);
}

// The inverse profiles are the plain ones half a window on.
TEST(WindowProfiles, InversesAreShiftedByHalfAWindow) {
    // For 3.3 and 5.9 the shifted phase passes 2 pi, so the repeat into the next window is covered
    // too.
    for (double x : {0.1, 0.9, 2.0, 3.3, 5.9}) {
        SCOPED_TRACE(x);
        const double here = AngleOfPhase(x);
        const double halfOn = AngleOfPhase(x + kPi);
        EXPECT_NEAR(Profile(7).function(here, kSides, kPerSide), 1 - Profile(4).function(halfOn, kSides, kPerSide),
                    1e-9);
        EXPECT_NEAR(Profile(8).function(here, kSides, kPerSide), 1 - Profile(0).function(halfOn, kSides, kPerSide),
                    1e-9);
        // Unlike the two above, this inverse is only shifted and not subtracted from 1.
        EXPECT_NEAR(Profile(12).function(here, kSides, kPerSide), Profile(11).function(halfOn, kSides, kPerSide), 1e-9);
    }
}

// The remainders keep the sign of a negative angle, so the first window
// does not repeat to the left of angle 0.
TEST(WindowProfiles, NegativeAngles) {
    struct Case {
        int index;
        double angle;
        double value;
    };
    // Scie at -0.01 is -0.01 * 5 / (2 pi) = -0.0080. Carree appears only at -0.5, because its
    // shift of a quarter window keeps it at 0 for -0.01: floor(0.5 - 0.016) = 0, but floor(0.5 -
    // 0.796) = -1.
    const Case cases[] = {
        {1, -0.01, -0.0080}, {3, -0.01, -0.0159}, {13, -0.01, -1},
        {1, -0.5, -0.3979},  {3, -0.5, -0.7958},  {5, -0.5, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(Profile(c.index).label) + " at " + std::to_string(c.angle));
        EXPECT_NEAR(Profile(c.index).function(c.angle, kSides, kPerSide), c.value, kFourDecimals);
    }
    EXPECT_EQ(Profile(13).function(-0.01, kSides, kPerSide), -1.0);
    EXPECT_EQ(Profile(5).function(-0.5, kSides, kPerSide), -1.0);
}

// Zero windows per side: x = 0 whatever the angle, and every profile that
// only multiplies by the count gives its value at angle 0, exactly.
TEST(WindowProfiles, ZeroPerSideGivesTheValueAtAngleZero) {
    for (const ProfileRow& row : kRows) {
        // These three divide by the window count and have their own test below.
        if (row.index == 1 || row.index == 3 || row.index == 5) continue;
        const WindowProfile& profile = Profile(row.index);
        const double atZero = profile.function(0, kSides, kPerSide);
        for (double angle : {-0.5, 0.0, 0.3, 2.0, 6.283185308, 7.0}) {
            SCOPED_TRACE(std::string(row.label) + " at " + std::to_string(angle));
            // A negative angle times 0 is negative zero, which still compares equal to 0.
            EXPECT_EQ(profile.function(angle, kSides, 0), atZero);
        }
    }
}

// "Scie", "Droite" and "Carree" divide pi by zero windows. The IEEE result
// comes back: Scie's remainder by an infinite period is the angle itself,
// and times 0 that is 0; Droite and Carree meet infinity times 0.
TEST(WindowProfiles, ZeroPerSideDividesByZeroWithoutTrapping) {
    for (double angle : {-0.5, 0.0, 0.3, 2.0, 6.283185308}) {
        SCOPED_TRACE(angle);
        EXPECT_EQ(Profile(1).function(angle, kSides, 0), 0.0);
        // NaN is unequal even to itself, so an equality check could not pass here.
        EXPECT_TRUE(std::isnan(Profile(3).function(angle, kSides, 0)));
        EXPECT_TRUE(std::isnan(Profile(5).function(angle, kSides, 0)));
    }
}

TEST(WindowProfiles, AWindowCountThatIsNotWholeLeavesAPartialWindowAtTheSeam) {
    // 1.5 windows on each of 5 sides: 7.5 windows round the dome, so the
    // saw tooth is half way up its last window when the turn is complete.
    const double fullTurn = kPi + kPi;
    EXPECT_NEAR(Profile(1).function(std::nextafter(fullTurn, 0.0), kSides, 1.5), 0.5, 1e-9);
    // The phase is 7.5 * 2 pi = 15 pi, where the cosine is -1 and the profile is at its top, while
    // at angle 0 it is at its bottom.
    EXPECT_NEAR(Profile(2).function(fullTurn, kSides, 1.5), 1.0, 1e-9);
    EXPECT_NEAR(Profile(2).function(0, kSides, 1.5), 0.0, 1e-15);
}

// The profiles written out in the order the program evaluates them.
namespace reference {

// Floating-point products depend on their grouping, so k * n * t must stay in this order here and
// in the formulas below; regrouping could change the last bit and fail the exact comparison.
double Phase(double t, double n, double k) { return k * n * t; }
double Cycloide(double t, double n, double k) { return std::fabs(std::sin(Phase(t, n, k) * 0.5)); }
double Scie(double t, double n, double k) {
    const double m = std::fmod(t, (kPi + kPi) / (k * n));
    return m * k * n / (kPi + kPi);
}
double Sinus(double t, double n, double k) { return (1 - std::cos(Phase(t, n, k))) * 0.5; }
// A triangle wave: m is the angle into the window, and its distance from the middle is scaled by
// half a window. At x = pi/4 that is 1 - |1/4 - 1| = 0.25.
double Droite(double t, double n, double k) {
    const double m = std::fmod(t, (kPi + kPi) / (k * n));
    return 1 - std::fabs(m - kPi / (k * n)) * k * n / kPi;
}
double Chapeau(double t, double n, double k) {
    const double x = Phase(t, n, k);
    return (2 - std::cos(x) - std::cos(x + x)) * 0.32;
}
// Counts half windows modulo 2 after a shift of a quarter window, so the value is 1 in the middle
// half: x = 3 pi/4 gives floor(1.25) = 1, and 7 pi/4 gives floor(2.25 mod 2) = 0.
double Carree(double t, double n, double k) {
    return std::floor(std::fmod((kPi * 0.5 / (k * n) + t) * k * n / kPi, 2));
}
double Sans(double, double, double) { return 0; }
double ChapeauInverse(double t, double n, double k) {
    const double x = Phase(t, n, k);
    return 1 - (2 - std::cos(kPi + x) - std::cos(x + x)) * 0.32;
}
double CycloideInverse(double t, double n, double k) { return 1 - std::fabs(std::sin((Phase(t, n, k) + kPi) * 0.5)); }
// Taking off the remainder moves x back to a multiple of pi/2: 3 pi/4 becomes pi/2, and the value
// is 0.5.
double Etage(double t, double n, double k) {
    const double x = Phase(t, n, k);
    return (1 - std::cos(x - std::fmod(x, kPi * 0.5))) * 0.5;
}
// Like Etage with steps of pi/3 moved by pi/6. The difference is taken the other way round, which
// the even cosine allows.
double AutreEtage(double t, double n, double k) {
    const double x = Phase(t, n, k);
    return (1 - std::cos(std::fmod(x - kPi * (-0.16666666666666666), kPi * 0.3333333333333333) - x)) * 0.5;
}
// Cubing 1 - 2s, which runs from 1 to -1, flattens the curve around s = 0.5, where the value is
// 0.5.
double Moscou(double t, double n, double k) {
    const double s = std::fabs(std::sin(Phase(t, n, k) * 0.5));
    return (std::pow(1 - (s + s), 3) - 1) * (-0.5);
}
double MoscouInverse(double t, double n, double k) {
    const double s = std::fabs(std::sin((Phase(t, n, k) + kPi) * 0.5));
    return (std::pow(1 - (s + s), 3) - 1) * (-0.5);
}
double CarreeDecalee(double t, double n, double k) { return std::floor(std::fmod(Phase(t, n, k) / kPi, 2)); }

// The position is the profile index, so the order must match kWindowProfiles.
const WindowFunction kAll[14] = {Cycloide,   Scie,   Sinus,          Droite,          Chapeau,
                                 Carree,     Sans,   ChapeauInverse, CycloideInverse, Etage,
                                 AutreEtage, Moscou, MoscouInverse,  CarreeDecalee};

}  // namespace reference

TEST(WindowProfiles, EveryBitAsTheFormulasAreWritten) {
    struct Setting {
        double sides;
        double perSide;
    };
    // Whole and fractional counts, very narrow windows, and a zero count, for which Droite and
    // Carree give NaN; SameDouble accepts that when both sides do.
    const Setting settings[] = {{5, 1}, {3, 2}, {8, 1.5}, {150, 1000}, {7, 0.3}, {5, 0}};
    for (int index = 0; index < 14; ++index) {
        const WindowProfile& profile = Profile(index);
        for (const Setting& s : settings) {
            // Steps of a hundredth of a turn, from a tenth before angle 0 to a tenth past the full
            // turn.
            for (int i = -10; i <= 110; ++i) {
                const double angle = i * (kPi + kPi) / 100;
                SCOPED_TRACE(std::string(profile.label) + " at " + std::to_string(angle) + " sides " +
                             std::to_string(s.sides) + " per side " + std::to_string(s.perSide));
                EXPECT_TRUE(SameDouble(profile.function(angle, s.sides, s.perSide),
                                       reference::kAll[index](angle, s.sides, s.perSide)));
            }
        }
    }
}

}  // namespace
