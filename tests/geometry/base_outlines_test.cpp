// The base outlines: their values at the angles where the shape is known,
// their exact bits against formulas written out here, and what they give
// at the parameters where a denominator vanishes.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "geometry/base_outlines.h"
#include "geometry/dome_shape.h"
#include "value_checks.h"

using namespace cupolith;

using geometry_test::kFourDecimals;
using geometry_test::SameDouble;

namespace {

using geometry_test::kPi;
constexpr double kTwoPi = kPi + kPi;

const BaseOutline& Outline(int index) { return kBaseOutlines.at(static_cast<std::size_t>(index)); }

struct OutlineCase {
    int index;
    const char* label;
    double angle;
    double sides;
    double parameter;
    double x;
    double y;
};

std::string Describe(const OutlineCase& c) {
    return std::string(c.label) + " at angle " + std::to_string(c.angle) + ", sides " + std::to_string(c.sides) +
           ", parameter " + std::to_string(c.parameter);
}

void ExpectOutlineNear(const OutlineCase& c) {
    SCOPED_TRACE(Describe(c));
    const BaseOutline& outline = Outline(c.index);
    ASSERT_STREQ(outline.label, c.label);
    EXPECT_NEAR(outline.x(c.angle, c.sides, c.parameter), c.x, kFourDecimals);
    EXPECT_NEAR(outline.y(c.angle, c.sides, c.parameter), c.y, kFourDecimals);
}

TEST(BaseOutlines, AtAngleZeroWithParameterOne) {
    const OutlineCase cases[] = {
        {0, "EpiCycloide", 0, 5, 1, 1, 0},     {1, "HypoCycloide", 0, 5, 1, 1, 0}, {2, "Malte", 0, 5, 1, 1, 0},
        {3, "Napperon", 0, 5, 1, 1, 0},        {4, "Cercle", 0, 5, 1, 1, 0},       {5, "Pan Coupe", 0, 5, 1, 1, 0},
        {6, "Crochet", 0, 5, 1, 1.21, 0},      {7, "Etoile", 0, 5, 1, 1, 0},       {8, "Fleche", 0, 5, 1, 0.6, 0},
        {9, "Saint Andre", 0, 5, 1, 0.6, 0},   {10, "Lotus", 0, 5, 1, 1, 0},       {11, "Templier", 0, 5, 1, 0.5, 0},
        {12, "Croix de Malte", 0, 5, 1, 1, 0}, {13, "Basile", 0, 5, 1, 1, 0},
    };
    for (const OutlineCase& c : cases) ExpectOutlineNear(c);
}

TEST(BaseOutlines, AtAngleZeroWithParameterOneHalf) {
    const OutlineCase cases[] = {
        {0, "EpiCycloide", 0, 5, 0.5, 1, 0},     {1, "HypoCycloide", 0, 5, 0.5, 1, 0},
        {2, "Malte", 0, 5, 0.5, 1, 0},           {3, "Napperon", 0, 5, 0.5, 1, 0},
        {4, "Cercle", 0, 5, 0.5, 1, 0},          {5, "Pan Coupe", 0, 5, 0.5, 1, 0},
        {6, "Crochet", 0, 5, 0.5, 1.1025, 0},    {7, "Etoile", 0, 5, 0.5, 1, 0},
        {8, "Fleche", 0, 5, 0.5, 0.7333, 0},     {9, "Saint Andre", 0, 5, 0.5, 0.7333, 0},
        {10, "Lotus", 0, 5, 0.5, 1, 0},          {11, "Templier", 0, 5, 0.5, 0.3333, 0},
        {12, "Croix de Malte", 0, 5, 0.5, 1, 0}, {13, "Basile", 0, 5, 0.5, 1, 0},
    };
    for (const OutlineCase& c : cases) ExpectOutlineNear(c);
}

// sin(0) is 0, so every outline whose Y is a multiple of a sine of the
// angle lies exactly on the x axis at angle 0.
TEST(BaseOutlines, AtAngleZeroYIsExactlyZero) {
    for (const BaseOutline& outline : kBaseOutlines) {
        SCOPED_TRACE(outline.label);
        EXPECT_EQ(outline.y(0, 5, 1), 0.0);
        EXPECT_EQ(outline.y(0, 5, 0.5), 0.0);
    }
}

TEST(BaseOutlines, AtTheCharacteristicAngles) {
    const OutlineCase cases[] = {
        {0, "EpiCycloide", kPi / 6, 5, 1, 1.2392, 0.6},
        {5, "Pan Coupe", kPi / 4, 4, 1, 0.5, 0.5},
        {5, "Pan Coupe", kPi / 8, 4, 1, 0.7071, 0.2929},
        {5, "Pan Coupe", kPi / 4, 4, 0, 0.7071, 0.7071},
        {3, "Napperon", kPi / 5, 5, 1, 0, 0},
        {10, "Lotus", kPi / 5, 5, 1, 0, 0},
        {11, "Templier", 0, 4, 1, 0.5, 0},
        {11, "Templier", kPi / 4, 4, 1, 0.7071, 0.7071},
        {11, "Templier", 0, 4, 0, 0, 0},
        {12, "Croix de Malte", kPi / 8, 4, 1, 0, 0},
        {12, "Croix de Malte", kPi / 8, 4, 0, 0.3465, 0.1435},
        {13, "Basile", kPi / 8, 4, 1, 0.7507, 0.3109},
        {4, "Cercle", kPi * 0.5, 5, 1, 0, 1},
    };
    for (const OutlineCase& c : cases) ExpectOutlineNear(c);
}

// Pi is the ten-digit literal, so a quarter turn does not land on the y
// axis: the circle's X there is cos(1.570796327), about -2.05e-10.
TEST(BaseOutlines, CircleAtAQuarterTurnMissesTheAxisByThePiLiteral) {
    const BaseOutline& circle = Outline(4);
    const double x = circle.x(PI_LITERAL * 0.5, 5, 1);
    EXPECT_EQ(x, std::cos(1.570796327));
    EXPECT_NEAR(x, -2.05e-10, 0.005e-10);
    EXPECT_EQ(circle.y(PI_LITERAL * 0.5, 5, 1), 1.0);
}

TEST(BaseOutlines, PanCoupeWithParameterOneIsTheRegularPolygon) {
    // The middle of every side of the square lies at distance cos(pi/4).
    const BaseOutline& pan = Outline(5);
    for (int side = 0; side < 4; ++side) {
        SCOPED_TRACE(side);
        const double middle = kPi / 4 + side * (kPi / 2);
        const double radius = std::hypot(pan.x(middle, 4, 1), pan.y(middle, 4, 1));
        EXPECT_NEAR(radius, std::cos(kPi / 4), 1e-9);
    }
}

TEST(BaseOutlines, FlecheAndSaintAndreDifferOnlyWhereCos2nThetaIsNegative) {
    const BaseOutline& fleche = Outline(8);
    const BaseOutline& andre = Outline(9);
    // cos(2 * 5 * 0.05) = cos(0.5) > 0: the absolute value changes nothing.
    EXPECT_EQ(fleche.x(0.05, 5, 1), andre.x(0.05, 5, 1));
    // cos(2 * 5 * 0.2) = cos(2) < 0.
    EXPECT_NE(fleche.x(0.2, 5, 1), andre.x(0.2, 5, 1));
}

// The formulas written out term by term, in the order the program has
// always evaluated them. Comparing bit for bit catches a reordered sum, a
// pi of full precision or a power where a product belongs.
namespace reference {

double Hx(double t, double n) {
    const double k = 2 * n - 1;
    return (std::cos(k * t) + k * std::cos(t)) / (2 * n);
}
double Hy(double t, double n) {
    const double k = 2 * n - 1;
    return (k * std::sin(t) - std::sin(k * t)) / (2 * n);
}
double Ex(double t, double n) {
    const double l = 2 * n + 1;
    return (l * std::cos(t) - std::cos(l * t)) / (2 * n);
}
double Ey(double t, double n) {
    const double l = 2 * n + 1;
    return (l * std::sin(t) - std::sin(l * t)) / (2 * n);
}
double G(double t, double n, double p) {
    const double q = std::sin(n * t);
    return std::fabs(q + p * std::fabs(q));
}
double S(double t, double n) { return std::floor(std::fmod((t + kPi / (2 * n)) * n / kPi, 2)); }

// X and Y of outline `index`; `trig` is cos for X and sin for Y.
double Coordinate(int index, bool isX, double t, double n, double p) {
    const auto trig = [isX](double a) { return isX ? std::cos(a) : std::sin(a); };
    const double sign = isX ? 1 : -1;  // the sign of the second term where X and Y differ
    switch (index) {
        case 0:  // EpiCycloide: X and Y both subtract
            return ((n + 1) * trig(t) - p * trig((n + 1) * t)) / (n + 1 - p);
        case 1: return ((n - 1) * trig(t) + sign * (p * trig((n - 1) * t))) / (n - 1 + p);
        case 2: return ((n - 1) * trig(t) + sign * (p * std::fabs(std::cos(n * t)) * trig((n - 1) * t))) / (n - 1 + p);
        case 3: return (1 + p * std::cos(n * t)) * trig(t) / (1 + p);
        case 4: return trig(t);
        case 5: {
            const double m = std::fmod(t, kTwoPi / n);
            return trig(t) * std::cos(kPi / n) / std::cos(kPi / n - p * m);
        }
        case 6: {
            const double g = 1 + 0.1 * p * std::pow(std::cos(n * t), 7);
            return trig(t) * std::pow(g, 3) / (1 + 0.1 * p);
        }
        case 7: return (1 + p * std::pow(std::cos(0.5 * n * t), 14)) * trig(t) / (1 + p);
        case 8: return (1 + p * (std::cos(n * t) - 0.8 * std::fabs(std::cos(2 * n * t)))) * trig(t) / (1 + p);
        case 9: return (1 + p * (std::cos(n * t) - 0.8 * std::cos(2 * n * t))) * trig(t) / (1 + p);
        case 10:
        case 11: {
            const double k = 2 * n - 1;
            const double sum = isX ? std::cos(k * t) + k * std::cos(t) : k * std::sin(t) - std::sin(k * t);
            const double modulation = index == 10 ? std::cos(n * t) + p : S(t, n) + p;
            return sum / (2 * n * (p + 1)) * modulation;
        }
        case 12: return (isX ? Hx(t, n) : Hy(t, n)) * (1 - 0.5 * G(t, n, p));
        case 13: return (isX ? Ex(t, n) : Ey(t, n)) * (1 - 0.175 * G(t, n, p));
    }
    return std::nan("");
}

}  // namespace reference

TEST(BaseOutlines, EveryBitAsTheFormulasAreWritten) {
    // Angles inside and one step outside a full turn, negative ones too.
    const double angles[] = {-6.4, -0.7, -0.01, 0, 0.3, 1.0, 2.5, 4.0, kTwoPi, 6.4};
    struct SidesParameter {
        double sides;
        double parameter;
    };
    const SidesParameter settings[] = {{5, 1}, {4, 0.5}, {7, -0.3}, {3, 2.5}, {150, 1.7}, {12, 0}};
    for (int index = 0; index < 14; ++index) {
        const BaseOutline& outline = Outline(index);
        for (const SidesParameter& s : settings) {
            for (double angle : angles) {
                SCOPED_TRACE(std::string(outline.label) + " angle " + std::to_string(angle) + " sides " +
                             std::to_string(s.sides) + " parameter " + std::to_string(s.parameter));
                EXPECT_TRUE(SameDouble(outline.x(angle, s.sides, s.parameter),
                                       reference::Coordinate(index, true, angle, s.sides, s.parameter)));
                EXPECT_TRUE(SameDouble(outline.y(angle, s.sides, s.parameter),
                                       reference::Coordinate(index, false, angle, s.sides, s.parameter)));
            }
        }
    }
}

// At the singular parameters the formulas divide by zero. The result is the
// IEEE one, infinity or NaN, and the call returns normally.
TEST(BaseOutlines, SingularParametersGiveIeeeResults) {
    const BaseOutline& epi = Outline(0);
    EXPECT_TRUE(std::isnan(epi.x(0, 5, 6)));  // 0 / 0
    EXPECT_TRUE(std::isnan(epi.y(0, 5, 6)));

    const BaseOutline& napperon = Outline(3);
    EXPECT_EQ(napperon.x(0.3, 5, -1), INFINITY);  // non-zero / 0
    EXPECT_EQ(napperon.y(0.3, 5, -1), INFINITY);

    struct Singular {
        int index;
        double sides;
        double parameter;
    };
    const Singular singular[] = {
        {0, 5, 6},  {1, 5, -4}, {2, 5, -4},  {3, 5, -1},  {6, 5, -10}, {7, 5, -1},
        {8, 5, -1}, {9, 5, -1}, {10, 5, -1}, {11, 5, -1}, {1, 3, -2},  {0, 12, 13},
    };
    for (const Singular& s : singular) {
        const BaseOutline& outline = Outline(s.index);
        SCOPED_TRACE(std::string(outline.label) + " parameter " + std::to_string(s.parameter));
        EXPECT_FALSE(std::isfinite(outline.x(0.3, s.sides, s.parameter)));
        EXPECT_FALSE(std::isfinite(outline.y(0.3, s.sides, s.parameter)));
    }
}

TEST(BaseOutlines, PanCoupeAtANegativeAngleNearlyDividesByZero) {
    // m = -pi/6, and pi/3 - m is pi/2 made of the ten-digit pi: its cosine is
    // about 2e-10, so the point is thrown far out but stays finite.
    const BaseOutline& pan = Outline(5);
    const double x = pan.x(-kPi / 6, 3, 1);
    const double y = pan.y(-kPi / 6, 3, 1);
    EXPECT_TRUE(std::isfinite(x));
    EXPECT_TRUE(std::isfinite(y));
    EXPECT_GT(std::fabs(x), 1e8);
    EXPECT_LT(std::fabs(x), 1e11);
    EXPECT_GT(std::fabs(y), 1e8);
    EXPECT_LT(std::fabs(y), 1e11);
}

TEST(BaseOutlines, CercleCroixDeMalteAndBasileStayFiniteForAnyParameter) {
    const double parameters[] = {-1e6, -10, -6, -1, 0, 1, 6, 1e6};
    const double angles[] = {-0.7, 0, 0.3, 3.0, 6.4};
    for (int index : {4, 12, 13}) {
        const BaseOutline& outline = Outline(index);
        for (double p : parameters) {
            for (double angle : angles) {
                SCOPED_TRACE(std::string(outline.label) + " parameter " + std::to_string(p));
                EXPECT_TRUE(std::isfinite(outline.x(angle, 3, p)));
                EXPECT_TRUE(std::isfinite(outline.y(angle, 3, p)));
            }
        }
    }
}

}  // namespace
