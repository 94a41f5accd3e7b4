// The slope primitives and the twenty pairs made of them.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "geometry/dome_shape.h"
#include "geometry/slope_profiles.h"
#include "value_checks.h"

using namespace cupolith;

using geometry_test::kFourDecimals;
using geometry_test::SameDouble;

namespace {

using geometry_test::kPi;

// Checks the slope primitives one by one and then the table that pairs them into radius and height
// profiles. The primitives are compared three ways: with rounded values at the quarter points,
// with exact values where binary arithmetic allows it, and bit for bit with formulas written out
// in the reference namespace. Other tests fix their behaviour at the edges: rounding at the rim,
// arguments outside 0 to 1, and where square roots stop being real. The pair table is checked by
// function pointer, so it relies on the primitives being right.
struct PrimitiveRow {
    const char* name;
    SlopeFunction function;
    double at[5];  // v = 0, 0.25, 0.5, 0.75, 1
    double tolerance;
};

// All five are exact in binary, so no rounding of v itself blurs the comparisons. Their order is
// that of the entries in PrimitiveRow's array.
constexpr double kParameters[5] = {0, 0.25, 0.5, 0.75, 1};

TEST(SlopePrimitives, AtTheQuarterPoints) {
    // Puissance9 has a tighter tolerance of its own because 0.25 to the ninth power is about
    // 0.0000038, which four decimals could not tell from 0. Iranienne is the one row that does not
    // end near 1: it stops at about 0.5.
    const PrimitiveRow rows[] = {
        {"Sinus", SlopeSinus, {0, 0.3827, 0.7071, 0.9239, 1}, kFourDecimals},
        {"Cosinus", SlopeCosinus, {0, 0.0761, 0.2929, 0.6173, 1.0000000002}, kFourDecimals},
        {"RacineCarree", SlopeRacineCarree, {0, 0.5, 0.7071, 0.8660, 1}, kFourDecimals},
        {"RacineSinus", SlopeRacineSinus, {0, 0.6186, 0.8409, 0.9612, 1}, kFourDecimals},
        {"Mongole", SlopeMongole, {0, 0.3542, 0.5, 0.6458, 1}, kFourDecimals},
        {"Iranienne", SlopeIranienne, {0.0000010, 0.3308, 0.7221, 0.6064, 0.5001}, kFourDecimals},
        {"Thai", SlopeThai, {0, 0.0082, 0.1768, 0.6731, 1}, kFourDecimals},
        {"SinusCarre", SlopeSinusCarre, {0, 0.1464, 0.5, 0.8536, 1}, kFourDecimals},
        {"Puissance9", SlopePuissance9, {0, 0.0000038, 0.001953125, 0.0750847, 1}, 5e-8},
    };
    for (const PrimitiveRow& row : rows) {
        for (int i = 0; i < 5; ++i) {
            SCOPED_TRACE(std::string(row.name) + " at v = " + std::to_string(kParameters[i]));
            EXPECT_NEAR(row.function(kParameters[i]), row.at[i], row.tolerance);
        }
    }
}

// Where the arithmetic is exact in binary, so is the result.
TEST(SlopePrimitives, ExactAtTheQuarterPoints) {
    // NAN marks a point that is left out of the exact comparison, not an expected result. Chinoise
    // at 0.25 shows an exact case: w = 0.5, then (0.125 - 1) * (-0.5) = 0.4375. The tolerance
    // column is not read in this test.
    const PrimitiveRow rows[] = {
        {"Sinus", SlopeSinus, {0, NAN, NAN, NAN, 1}, 0},
        {"Cosinus", SlopeCosinus, {0, NAN, NAN, NAN, NAN}, 0},
        {"Droite", SlopeDroite, {0, 0.25, 0.5, 0.75, 1}, 0},
        {"Parabole", SlopeParabole, {0, 0.0625, 0.25, 0.5625, 1}, 0},
        {"Puissance9", SlopePuissance9, {0, 3.814697265625e-06, 0.001953125, 0.075084686279296875, 1}, 0},
        {"RacineCarree", SlopeRacineCarree, {0, 0.5, NAN, NAN, 1}, 0},
        {"RacineSinus", SlopeRacineSinus, {0, NAN, NAN, NAN, 1}, 0},
        {"Mongole", SlopeMongole, {0, NAN, 0.5, NAN, 1}, 0},
        {"Chinoise", SlopeChinoise, {0, 0.4375, 0.5, 0.5625, 1}, 0},
        {"Thai", SlopeThai, {0, NAN, NAN, NAN, 1}, 0},
        {"SinusCarre", SlopeSinusCarre, {0, NAN, NAN, NAN, 1}, 0},
        {"Carree", SlopeCarree, {0, 0, 0, 0, 1}, 0},
    };
    for (const PrimitiveRow& row : rows) {
        for (int i = 0; i < 5; ++i) {
            // The skip is necessary: NaN compares unequal to everything, so EXPECT_EQ would fail
            // on the marked entries.
            if (std::isnan(row.at[i])) continue;  // not a binary fraction
            SCOPED_TRACE(std::string(row.name) + " at v = " + std::to_string(kParameters[i]));
            EXPECT_EQ(row.function(kParameters[i]), row.at[i]);
        }
    }
}

// cos((1 * 3.141592654) * 0.5) is about -2.05e-10, not 0.
TEST(SlopePrimitives, CosinusOverShootsOneAtTheRimBecauseOfThePiLiteral) {
    const double atRim = SlopeCosinus(1);
    EXPECT_GT(atRim, 1.0);
    // The allowance of 5e-11 is smaller than the overshoot of about 2e-10, so a result of exactly
    // 1 would fail.
    EXPECT_NEAR(atRim, 1.0000000002, 5e-11);
    // Halving 3.141592654 is exact in binary, so 1.570796327 is the same double as the angle the
    // primitive forms.
    EXPECT_EQ(atRim, 1 - std::cos(1.570796327));
}

TEST(SlopePrimitives, IranienneStartsJustAboveZeroDipsAndPeaksAtMidHeight) {
    // At v = 0 the angle is 53 degrees, and 1.7599 - sin 53 - sin 106 nearly cancels to about
    // 2.8e-6. Scaled by 0.346 that leaves 9.7e-7.
    EXPECT_NEAR(SlopeIranienne(0), 9.7e-7, 0.05e-7);
    EXPECT_NEAR(SlopeIranienne(0.0037), -0.0000944, 5e-8);
    // The profile is briefly negative near the start, so a caller cannot count on a value of at
    // least 0. By 0.0074 it is above zero again.
    EXPECT_LT(SlopeIranienne(0.0037), 0.0);
    EXPECT_GT(SlopeIranienne(0.0074), 0.0);
    EXPECT_NEAR(SlopeIranienne(0.5557), 0.7372, kFourDecimals);
    // Values on both sides of 0.5557 are lower, which places the peak between 0.5 and 0.6 but not
    // more exactly.
    EXPECT_GT(SlopeIranienne(0.5557), SlopeIranienne(0.5));
    EXPECT_GT(SlopeIranienne(0.5557), SlopeIranienne(0.6));
}

// Nine factors multiplied one after the other, never the power function:
// the two disagree in the last bit for many arguments.
TEST(SlopePrimitives, Puissance9IsEightMultiplications) {
    int differFromPow = 0;
    // Integer steps divided by 1000 give v from -1.1 to 1.1 without the error that adding 0.001
    // over and over would build up.
    for (int i = -1100; i <= 1100; ++i) {
        const double v = i / 1000.0;
        // C++ groups this chain from left to right, and each product is rounded before the next.
        // Squaring intermediate results would need fewer steps but could end in other bits.
        const double product = v * v * v * v * v * v * v * v * v;
        SCOPED_TRACE(v);
        EXPECT_EQ(SlopePuissance9(v), product);
        if (product != std::pow(v, 9)) ++differFromPow;
    }
    // Proves that the range holds arguments where the two methods differ; otherwise equality with
    // the product would say nothing about pow.
    EXPECT_GT(differFromPow, 0);
    // One such argument, fixed: 0.001^9 by products ends ...04, by pow ...02.
    EXPECT_EQ(SlopePuissance9(0.001), 1.0000000000000004e-27);
    EXPECT_NE(SlopePuissance9(0.001), std::pow(0.001, 9));
}

TEST(SlopePrimitives, CarreeIsTheFloor) {
    EXPECT_EQ(SlopeCarree(0), 0.0);
    EXPECT_EQ(SlopeCarree(0.5), 0.0);
    // The largest double below 1 still gives 0, so the step sits at exactly 1 with no allowance
    // for rounding.
    EXPECT_EQ(SlopeCarree(std::nextafter(1.0, 0.0)), 0.0);
    EXPECT_EQ(SlopeCarree(1), 1.0);
    EXPECT_EQ(SlopeCarree(std::nextafter(1.0, 2.0)), 1.0);
    EXPECT_EQ(SlopeCarree(-1), -1.0);
    EXPECT_EQ(SlopeCarree(-0.5), -1.0);
    // Tells floor from truncation: cutting off the fraction would turn this tiny negative number
    // into 0.
    EXPECT_EQ(SlopeCarree(-1e-300), -1.0);
    EXPECT_EQ(SlopeCarree(1.025), 1.0);
}

// A rim reached as a sum, as the grid does for the far corners of the last
// row, can fall just short of 1: then the square profile never drops.
TEST(SlopePrimitives, CarreeStaysAtZeroForARimJustBelowOne) {
    const double dv = 1.0 / 6;
    // Adds the last step to the start of the last row, the same way ComputeCorners reaches its far
    // corners. With six rows the sum ends one bit short of 1.
    const double rim = 5 * dv + dv;
    EXPECT_LT(rim, 1.0);
    EXPECT_EQ(rim, 0.9999999999999999);
    EXPECT_EQ(SlopeCarree(rim), 0.0);
}

TEST(SlopePrimitives, SquareRootsHaveNoRealValueBelowZero) {
    EXPECT_TRUE(std::isnan(SlopeRacineCarree(-0.01)));
    // The sine under the root is already negative just below v = 0, although v itself is not what
    // the root is taken of.
    EXPECT_TRUE(std::isnan(SlopeRacineSinus(-0.01)));
    // sin(v pi / 2) is negative again between 2 and 4.
    EXPECT_TRUE(std::isnan(SlopeRacineSinus(3)));
    // At 1.5 the angle is 135 degrees and its sine about 0.707, so the root is real although v is
    // beyond 1.
    EXPECT_TRUE(std::isfinite(SlopeRacineSinus(1.5)));
}

TEST(SlopePrimitives, OtherPrimitivesAreDefinedOutsideZeroToOne) {
    // The two square-root primitives are absent because they give NaN for some of the arguments
    // below.
    const SlopeFunction everywhere[] = {SlopeSinus,      SlopeCosinus,    SlopeDroite,   SlopeParabole,
                                        SlopePuissance9, SlopeMongole,    SlopeChinoise, SlopeIranienne,
                                        SlopeThai,       SlopeSinusCarre, SlopeCarree};
    for (SlopeFunction f : everywhere) {
        // -0.025 and 1.025 are one row beyond each end of a grid with 40 parallels; the other two
        // lie much further out.
        for (double v : {-1.025, -0.025, 1.025, 3.0}) {
            SCOPED_TRACE(v);
            EXPECT_TRUE(std::isfinite(f(v)));
        }
    }
}

TEST(SlopePrimitives, MongoleAndChinoiseAreOddCubicsAboutTheMiddle) {
    for (double d : {0.1, 0.25, 0.4}) {
        SCOPED_TRACE(d);
        // Values at equal distances from the middle add up to 1, so each curve is symmetric about
        // the point (0.5, 0.5). The tolerance covers a few rounding steps.
        EXPECT_NEAR(SlopeMongole(0.5 + d) + SlopeMongole(0.5 - d), 1.0, 1e-15);
        EXPECT_NEAR(SlopeChinoise(0.5 + d) + SlopeChinoise(0.5 - d), 1.0, 1e-15);
    }
    // Slopes 19/9 and 3 at the ends, 4/9 and 0 in the middle.
    const double h = 1e-6;
    // A one-sided difference at the end and a centred one in the middle. The expected values
    // follow from the formulas: for Mongole the slope is 4/9 * (1 + 15 t^2), which gives 19/9 at t
    // = 0.5 and 4/9 at t = 0.
    EXPECT_NEAR((SlopeMongole(h) - SlopeMongole(0)) / h, 19.0 / 9, 1e-4);
    EXPECT_NEAR((SlopeMongole(0.5 + h) - SlopeMongole(0.5 - h)) / (2 * h), 4.0 / 9, 1e-4);
    EXPECT_NEAR((SlopeChinoise(h) - SlopeChinoise(0)) / h, 3.0, 1e-4);
    EXPECT_NEAR((SlopeChinoise(0.5 + h) - SlopeChinoise(0.5 - h)) / (2 * h), 0.0, 1e-4);
}

// The primitives written out in the order the program evaluates them.
namespace reference {

// Maps v from 0 to 1 onto a quarter turn. The multiplication by pi comes before the halving, and
// the sine-based formulas below all start from this angle.
double Quarter(double v) { return v * kPi * 0.5; }
double Sinus(double v) { return std::sin(Quarter(v)); }
double Cosinus(double v) { return 1 - std::cos(Quarter(v)); }
double Mongole(double v) {
    const double t = 0.5 - v;
    // Subtracting a product with -5 amounts to adding 5 t^2. At v = 0, t = 0.5 gives 0.5 * 2.25 -
    // 1.125 = 0; at v = 1 the bracket is -2.25, which the last factor brings to 1.
    return (t * (1 - t * t * (-5)) - 1.125) * (-0.4444444444444444);
}
double Chinoise(double v) {
    // w falls from 1 at v = 0 to -1 at v = 1, so the cube minus 1 runs from 0 to -2 and the factor
    // -0.5 brings it to the range 0 to 1.
    const double w = 1 - (v + v);
    return (w * w * w - 1) * (-0.5);
}
double Iranienne(double v) {
    // The angle runs from 53 degrees at v = 0 to 223 at v = 1, and is converted to radians after
    // the sum.
    const double t = (53 - v * (-170)) * (3.141592654 / 180);
    return (1.7599 - std::sin(t) - std::sin(t + t)) * 0.3462603878116344;
}
double Thai(double v) {
    const double s = std::sin(Quarter(v));
    // The fifth power is multiplied out from left to right. At v = 0.5 it is 0.7071 to the fifth,
    // about 0.1768.
    return s * s * s * s * s;
}
double SinusCarre(double v) {
    const double s = std::sin(Quarter(v));
    return s * s;
}
double RacineSinus(double v) { return std::sqrt(std::sin(Quarter(v))); }

}  // namespace reference

TEST(SlopePrimitives, EveryBitAsTheFormulasAreWritten) {
    struct Pair {
        const char* name;
        SlopeFunction actual;
        SlopeFunction expected;
    };
    // Puissance9 is not listed, since its own test above already compares it bit for bit. The
    // lambdas capture nothing and so convert to plain function pointers.
    const Pair pairs[] = {
        {"Sinus", SlopeSinus, reference::Sinus},
        {"Cosinus", SlopeCosinus, reference::Cosinus},
        {"Mongole", SlopeMongole, reference::Mongole},
        {"Chinoise", SlopeChinoise, reference::Chinoise},
        {"Iranienne", SlopeIranienne, reference::Iranienne},
        {"Thai", SlopeThai, reference::Thai},
        {"SinusCarre", SlopeSinusCarre, reference::SinusCarre},
        {"RacineSinus", SlopeRacineSinus, reference::RacineSinus},
        {"Droite", SlopeDroite, [](double v) { return v; }},
        {"Parabole", SlopeParabole, [](double v) { return v * v; }},
        {"RacineCarree", SlopeRacineCarree, [](double v) { return std::sqrt(v); }},
        {"Carree", SlopeCarree, [](double v) { return std::floor(v); }},
    };
    for (const Pair& pair : pairs) {
        // One parallel step beyond either end as well, as the smooth mesh asks.
        for (int i = -41; i <= 41 * 3; ++i) {
            // Dividing by 41 gives values that are mostly not exact in binary, so rounding comes
            // into play. The range runs from -1 to 3.
            const double v = i * (1.0 / 41);
            SCOPED_TRACE(std::string(pair.name) + " at v = " + std::to_string(v));
            // Below 0 the square-root primitives return NaN on both sides. EXPECT_EQ would reject
            // that, so SameDouble does the comparison.
            EXPECT_TRUE(SameDouble(pair.actual(v), pair.expected(v)));
        }
    }
}

TEST(SlopeProfiles, EachPairIsMadeOfItsTwoPrimitives) {
    struct PairRow {
        int index;
        const char* label;
        SlopeFunction radius;
        SlopeFunction height;
    };
    // The first word of a label names the radius and the rest the height, so swapping the two
    // columns would contradict the label. In pair 9, for instance, Cosinus is the radius and Thai
    // the height.
    const PairRow rows[] = {
        {0, "Sinus-Cosinus", SlopeSinus, SlopeCosinus},
        {1, "Droite-Parabole", SlopeDroite, SlopeParabole},
        {2, "Droite-Mongole", SlopeDroite, SlopeMongole},
        {3, "Droite-Puissance9", SlopeDroite, SlopePuissance9},
        {4, "Droite-Chinoise", SlopeDroite, SlopeChinoise},
        {5, "Droite-Droite", SlopeDroite, SlopeDroite},
        {6, "Iranienne-Droite", SlopeIranienne, SlopeDroite},
        {7, "Sinus-Mongole", SlopeSinus, SlopeMongole},
        {8, "Sinus-Droite", SlopeSinus, SlopeDroite},
        {9, "Cosinus-Thai", SlopeCosinus, SlopeThai},
        {10, "Parabole-Sinus carr\xC3\xA9", SlopeParabole, SlopeSinusCarre},
        {11, "Chinoise-Droite", SlopeChinoise, SlopeDroite},
        {12, "Mongole-Droite", SlopeMongole, SlopeDroite},
        {13, "Chinoise-Parabole", SlopeChinoise, SlopeParabole},
        {14,
         "Chinoise-Racine carr\xC3\xA9"
         "e",
         SlopeChinoise, SlopeRacineCarree},
        {15, "Chinoise-Sinus", SlopeChinoise, SlopeSinus},
        {16, "Chinoise-Racine Sinus", SlopeChinoise, SlopeRacineSinus},
        {17, "Iranienne-Chinoise", SlopeIranienne, SlopeChinoise},
        {18, "Mongole-Sinus", SlopeMongole, SlopeSinus},
        {19, "Sinus-Carree", SlopeSinus, SlopeCarree},
    };
    // The sizes must agree before the loop: an extra entry in the table would otherwise go
    // unnoticed, and a missing one would make at() throw.
    ASSERT_EQ(kSlopeProfiles.size(), std::size(rows));
    for (const PairRow& row : rows) {
        SCOPED_TRACE(row.label);
        const SlopeProfile& pair = kSlopeProfiles.at(static_cast<std::size_t>(row.index));
        EXPECT_STREQ(pair.label, row.label);
        EXPECT_EQ(pair.radius, row.radius);
        EXPECT_EQ(pair.height, row.height);
    }
}

// r(v)^2 + (1 - h(v))^2 = 1: the default pair is a hemisphere.
TEST(SlopeProfiles, SinusCosinusIsAHemisphere) {
    const SlopeProfile& pair = kSlopeProfiles[0];
    for (int i = 0; i <= 40; ++i) {
        const double v = i * (1.0 / 40);
        const double r = pair.radius(v);
        const double below = 1 - pair.height(v);
        SCOPED_TRACE(v);
        // The two terms are the squares of the sine and cosine of one angle, so they add up to 1
        // even though the ten-digit pi makes the angle slightly too large.
        EXPECT_NEAR(r * r + below * below, 1.0, 1e-15);
    }
}

}  // namespace
