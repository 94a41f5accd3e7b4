// The dome record as built without a window, and the surface evaluation:
// GetPoint with and without twist, the window factor, and the cell corners.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "geometry/base_outlines.h"
#include "geometry/dome_shape.h"
#include "geometry/slope_profiles.h"
#include "geometry/window_profiles.h"
#include "value_checks.h"

using namespace cupolith;

using geometry_test::SameDouble;

namespace {

using geometry_test::kPi;

// EXPECT_EQ compares doubles exactly, so a pi of full precision fails here. The literal is about
// 4.1e-10 above the true pi, and the seam and twist tests below depend on that gap.
TEST(DomeConstants, PiIsTheTenDigitLiteral) {
    EXPECT_EQ(PI_LITERAL, 3.141592654);
    EXPECT_EQ(PI_LITERAL + PI_LITERAL, 6.283185308);
    EXPECT_EQ(DEG_TO_RAD, 3.141592654 / 180);
    EXPECT_EQ(DEG_TO_RAD, 0.017453292522222223);
}

// A record made without a window is the default dome, as the window itself
// starts: scripts and the tests build on that.
TEST(DomeShapeDefaults, AreTheStartingDome) {
    const CDomeShape shape;
    EXPECT_EQ(shape.m_BaseIndex, 4);
    EXPECT_EQ(shape.m_SlopeIndex, 0);
    EXPECT_EQ(shape.m_WindowIndex, 6);
    // The indices and the function slots are separate fields. A new record must already have slots
    // that match its indices, because it can be evaluated without a call to SelectFunctions.
    EXPECT_EQ(shape.m_pBaseX, kBaseOutlines[4].x);
    EXPECT_EQ(shape.m_pBaseY, kBaseOutlines[4].y);
    EXPECT_EQ(shape.m_pSlopeRadius, &SlopeSinus);
    EXPECT_EQ(shape.m_pSlopeHeight, &SlopeCosinus);
    EXPECT_EQ(shape.m_pWindow, kWindowProfiles[6].function);
    EXPECT_EQ(shape.m_Sides, 5u);
    EXPECT_EQ(shape.m_Parameter, 1.0);
    EXPECT_EQ(shape.m_Twist, 0.0);
    // Tests below that do not set a window height count on this 0.5 in their expected z.
    EXPECT_EQ(shape.m_Height, 0.5);
    EXPECT_EQ(shape.m_PerSide, 1.0);
    EXPECT_EQ(shape.m_Inverse, 0);
    EXPECT_EQ(shape.m_Wire, 1);
    EXPECT_EQ(shape.m_Face, 1);
    EXPECT_EQ(shape.m_Smooth, 0);
    EXPECT_EQ(shape.m_MainMeridian, 4u);
    EXPECT_EQ(shape.m_SecondaryMeridian, 4u);
    EXPECT_EQ(shape.m_MainParallel, 20u);
    EXPECT_EQ(shape.m_SecondaryParallel, 1u);
    EXPECT_EQ(shape.m_MainDiagonal, 0.0);
    EXPECT_EQ(shape.m_SecondaryDiagonal, 0.0);
    EXPECT_EQ(shape.m_Meridian, 20u);
    EXPECT_EQ(shape.m_Parallel, 40u);
    EXPECT_EQ(shape.m_MeridianStart, 0.0);
    EXPECT_EQ(shape.m_MeridianEnd, 360.0);
    EXPECT_EQ(shape.m_ParallelStart, 0.0);
    EXPECT_EQ(shape.m_ParallelEnd, 1.0);
}

// A total is main * (secondary + 1): 4 * (4 + 1) = 20 and 20 * (1 + 1) = 40. The totals are
// stored, not derived on reading, so a changed default in one place must be carried to the other.
// The ComputeCorners fixture divides by them.
TEST(DomeShapeDefaults, KeepTheGridTotalsInStep) {
    const CDomeShape shape;
    EXPECT_EQ(shape.m_Meridian, shape.m_MainMeridian * (shape.m_SecondaryMeridian + 1));
    EXPECT_EQ(shape.m_Parallel, shape.m_MainParallel * (shape.m_SecondaryParallel + 1));
}

// Shape functions whose values the tests choose.
double RadiusFourFifths(double) { return 0.8; }
double HeightThreeQuarters(double) { return 0.75; }
// Runs from 0.5 at v = 0 to 0.75 at v = 1, so a height taken at the wrong v shows, which a
// constant would hide.
double HeightOfV(double v) { return 0.5 + 0.25 * v; }
double WindowZero(double, double, double) { return 0; }
double WindowOne(double, double, double) { return 1; }
// Not one half on purpose of the inverse flag: w and 1 - w are 0.25 and 0.75 here, so swapping
// them changes the result.
double WindowQuarter(double, double, double) { return 0.25; }

// The point written out from the slots, in the order of evaluation.
Point3 ExpectedPoint(const CDomeShape& s, double u, double v) {
    // The side count is stored as an unsigned integer, while the outline and window functions take
    // it as a double.
    const double n = static_cast<double>(s.m_Sides);
    const double bx = s.m_pBaseX(u, n, s.m_Parameter);
    const double by = s.m_pBaseY(u, n, s.m_Parameter);
    const double r = s.m_pSlopeRadius(v);
    Point3 p;
    if (s.m_Twist == 0.0) {
        p.x = r * bx;
        p.y = r * by;
    } else {
        // The whole twist applies at v = 0 and none at v = 1. The degree factor is written out
        // instead of using DEG_TO_RAD, so this expectation does not move if the constant is
        // changed.
        const double turn = ((1.0 - v) * (3.141592654 / 180)) * s.m_Twist;
        // Each product with r is formed before it is multiplied by the cosine or sine. Another
        // grouping is equal on paper but may differ in the last bit, which the bitwise comparison
        // would report.
        p.x = (r * bx) * std::cos(turn) - (r * by) * std::sin(turn);
        p.y = (r * bx) * std::sin(turn) + (r * by) * std::cos(turn);
    }
    const double w = s.m_pWindow(u, n, s.m_PerSide);
    // The factor on the height profile. With w = 0.25 and a height of 0.3 it is 1 - 0.075 = 0.925,
    // or 1 - 0.75 * 0.3 = 0.775 with the inverse flag.
    const double m = s.m_Inverse == 0 ? 1 - w * s.m_Height : 1 - (1 - w) * s.m_Height;
    // The height profile measures downwards from z = 1, so a smaller factor m lifts the point.
    p.z = 1 - s.m_pSlopeHeight(v) * m;
    return p;
}

// Uses SameDouble because EXPECT_EQ would accept +0 for -0 and would never match two NaNs. The
// checks are not fatal, so one failing point reports every coordinate that differs.
void ExpectSamePoint(const Point3& actual, const Point3& expected) {
    EXPECT_TRUE(SameDouble(actual.x, expected.x)) << "x";
    EXPECT_TRUE(SameDouble(actual.y, expected.y)) << "y";
    EXPECT_TRUE(SameDouble(actual.z, expected.z)) << "z";
}

Point3 PointOf(const CDomeShape& shape, double u, double v) {
    Point3 p;
    shape.GetPoint(u, v, p);
    return p;
}

struct Selection {
    int base;
    int slope;
    int window;
    double twist;
    std::int32_t inverse;
};

// Everything set here except the selection itself differs from the default dome (7 sides against
// 5, parameter 0.6 against 1), so a default used in place of the record's own field shows up.
CDomeShape ShapeWith(const Selection& s) {
    CDomeShape shape;
    shape.m_BaseIndex = s.base;
    shape.m_SlopeIndex = s.slope;
    shape.m_WindowIndex = s.window;
    shape.m_Twist = s.twist;
    shape.m_Inverse = s.inverse;
    shape.m_Sides = 7;
    shape.m_Parameter = 0.6;
    shape.m_Height = 0.3;
    shape.m_PerSide = 2;
    // Must follow the index assignments: until it runs, the slots still point at the default
    // dome's functions.
    shape.SelectFunctions();
    return shape;
}

TEST(GetPoint, EveryBitAsComposedFromTheSlots) {
    // Four domes without twist, then four with, and the inverse flag alternates. Both branches of
    // ExpectedPoint and both forms of the window factor are therefore covered.
    const Selection selections[] = {
        {4, 0, 6, 0, 0},   {0, 6, 0, 0, 1},    {12, 9, 4, 0, 0},   {5, 17, 11, 0, 1},
        {13, 2, 7, 35, 0}, {3, 10, 2, -90, 1}, {6, 12, 9, 720, 0}, {11, 18, 10, 0.5, 1},
    };
    for (const Selection& s : selections) {
        const CDomeShape shape = ShapeWith(s);
        // One step is taken beyond each end in both directions, so u goes outside the full turn
        // and v runs from -0.1 to 1.1. With 7 sides, 70 steps put a side boundary on every tenth
        // column.
        for (int i = -1; i <= 71; ++i) {
            for (int j = -1; j <= 11; ++j) {
                const double u = i * ((kPi + kPi) / 70);
                const double v = j * (1.0 / 10);
                SCOPED_TRACE("base " + std::to_string(s.base) + " slope " + std::to_string(s.slope) + " window " +
                             std::to_string(s.window) + " twist " + std::to_string(s.twist) + " u " +
                             std::to_string(u) + " v " + std::to_string(v));
                ExpectSamePoint(PointOf(shape, u, v), ExpectedPoint(shape, u, v));
            }
        }
    }
}

TEST(GetPoint, WithoutTwistIsTheScaledOutline) {
    CDomeShape shape;
    // The slots are replaced directly and SelectFunctions is not called afterwards, since it sets
    // them from the indices. The outline stays the default circle, hence the plain cosine and sine
    // below.
    shape.m_pSlopeRadius = RadiusFourFifths;
    shape.m_pSlopeHeight = HeightThreeQuarters;
    shape.m_pWindow = WindowQuarter;
    for (double v : {-0.1, 0.0, 0.3, 1.0, 1.1}) {
        const Point3 p = PointOf(shape, 0.7, v);
        SCOPED_TRACE(v);
        EXPECT_EQ(p.x, 0.8 * std::cos(0.7));
        EXPECT_EQ(p.y, 0.8 * std::sin(0.7));
        // 0.5 is the default window height: 1 - 0.75 * (1 - 0.125) = 0.34375 at every v.
        EXPECT_EQ(p.z, 1 - 0.75 * (1 - 0.25 * 0.5));
    }
}

// Without twist the point is not turned by 0 either: a turn would make
// x = -0 into +0 and spread an infinite y into x as a NaN.
double BaseMinusZero(double, double, double) { return -0.0; }
double BaseInfinite(double, double, double) { return INFINITY; }

TEST(GetPoint, WithoutTwistKeepsZeroSignsAndInfinitiesApart) {
    CDomeShape shape;
    shape.m_pSlopeRadius = RadiusFourFifths;
    shape.m_pBaseX = BaseMinusZero;
    shape.m_pBaseY = BaseInfinite;
    Point3 p = PointOf(shape, 0.3, 0.5);
    EXPECT_EQ(p.x, 0.0);
    // EXPECT_EQ treats -0 and 0 as equal, so the sign needs a check of its own.
    EXPECT_TRUE(std::signbit(p.x));
    EXPECT_EQ(p.y, INFINITY);
    // The two outlines change places, so that x and y are each tested with the negative zero and
    // with the infinity.
    shape.m_pBaseX = BaseInfinite;
    shape.m_pBaseY = BaseMinusZero;
    p = PointOf(shape, 0.3, 0.5);
    EXPECT_EQ(p.x, INFINITY);
    EXPECT_EQ(p.y, 0.0);
    EXPECT_TRUE(std::signbit(p.y));
}

// The turn falls linearly from the full twist at the top to none at the rim.
TEST(GetPoint, TwistIsNoneAtTheRim) {
    const Selection selections[] = {{4, 0, 6, 0, 0}, {13, 6, 11, 0, 0}, {5, 17, 3, 0, 1}};
    for (const Selection& s : selections) {
        // The selections all have twist 0, so this dome takes the path without a turn.
        CDomeShape plain = ShapeWith(s);
        for (double twist : {1.0, 37.5, -90.0, 720.0}) {
            CDomeShape twisted = ShapeWith(s);
            twisted.m_Twist = twist;
            for (double u : {0.0, 0.4, 2.9, 6.0}) {
                SCOPED_TRACE("twist " + std::to_string(twist) + " u " + std::to_string(u));
                const Point3 a = PointOf(twisted, u, 1.0);
                const Point3 b = PointOf(plain, u, 1.0);
                // Compared by value and not by bits: the twisted dome still goes through a turn,
                // by an angle of 0, and that may change the sign of a zero.
                EXPECT_EQ(a.x, b.x);
                EXPECT_EQ(a.y, b.y);
                EXPECT_EQ(a.z, b.z);
            }
        }
    }
}

TEST(GetPoint, TwistOfNinetyTurnsTheTopAQuarterCounterClockwise) {
    CDomeShape shape;
    // The radius has to be non-zero at v = 0. With the default sine profile the top is a single
    // point on the axis and no turn could be seen there.
    shape.m_pSlopeRadius = RadiusFourFifths;
    shape.m_Twist = 90;
    for (double u : {0.0, 0.5, 2.0, 4.0}) {
        SCOPED_TRACE(u);
        const double rbx = 0.8 * std::cos(u);
        const double rby = 0.8 * std::sin(u);
        const Point3 top = PointOf(shape, u, 0.0);
        // A quarter turn maps (x, y) to (-y, x). The ten-digit pi misses the exact quarter by
        // about 2e-10 radians, so the comparison needs a tolerance.
        EXPECT_NEAR(top.x, -rby, 1e-9);
        EXPECT_NEAR(top.y, rbx, 1e-9);
        // Half way down, half the turn.
        const Point3 middle = PointOf(shape, u, 0.5);
        // At 45 degrees sine and cosine agree within the tolerance, so c stands for both.
        const double c = std::cos(45 * DEG_TO_RAD);
        EXPECT_NEAR(middle.x, rbx * c - rby * c, 1e-9);
        EXPECT_NEAR(middle.y, rbx * c + rby * c, 1e-9);
    }
}

// The turn angle is ((1 - v) * degrees-to-radians) * twist. At twist 3 and
// v = 0.1 the other grouping, (1 - v) * (degrees-to-radians * twist),
// rounds differently and moves x by one bit.
TEST(GetPoint, TwistAngleIsFormedInItsOwnOrder) {
    CDomeShape shape;
    shape.m_pSlopeRadius = RadiusFourFifths;
    shape.m_Twist = 3;
    const double u = 0.7;
    const double v = 0.1;
    const double inOrder = ((1.0 - v) * DEG_TO_RAD) * 3;
    const double regrouped = (1.0 - v) * (DEG_TO_RAD * 3);
    // A guard on the test itself: if both groupings rounded alike for these inputs, the checks
    // below could not tell them apart.
    ASSERT_NE(inOrder, regrouped);
    const double rbx = 0.8 * std::cos(u);
    const double rby = 0.8 * std::sin(u);
    const double x = rbx * std::cos(inOrder) - rby * std::sin(inOrder);
    // The difference in the angle must also survive into x, or comparing x would prove nothing.
    ASSERT_NE(x, rbx * std::cos(regrouped) - rby * std::sin(regrouped));
    const Point3 p = PointOf(shape, u, v);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, rbx * std::sin(inOrder) + rby * std::cos(inOrder));
}

// With no window height the window factor is 1 whatever the profile says.
TEST(GetPoint, ZeroWindowHeightLeavesTheProfileHeight) {
    const WindowFunction windows[] = {WindowZero, WindowOne, WindowQuarter, kWindowProfiles[4].function};
    for (WindowFunction window : windows) {
        for (std::int32_t inverse : {0, 1}) {
            CDomeShape shape;
            shape.m_pSlopeHeight = HeightOfV;
            shape.m_pWindow = window;
            shape.m_Height = 0.0;
            shape.m_Inverse = inverse;
            for (double v : {0.0, 0.4, 1.0}) {
                SCOPED_TRACE("inverse " + std::to_string(inverse) + " v " + std::to_string(v));
                // Both w * 0 and (1 - w) * 0 are exactly 0, so the factor is exactly 1 and the
                // equality needs no tolerance.
                EXPECT_EQ(PointOf(shape, 0.9, v).z, 1 - HeightOfV(v));
            }
        }
    }
}

TEST(GetPoint, InverseSwapsTheRolesOfNoWindowAndFullWindow) {
    struct Case {
        WindowFunction window;
        std::int32_t inverse;
        double m;  // the factor of the height profile
    };
    const double height = 0.4;
    // The first two cases share the factor 1 and the next two share 0.6, reached with opposite
    // windows and flags. The quarter window tells the flags apart: 1 - 0.1 = 0.9 without the flag,
    // 1 - 0.3 = 0.7 with it. The products stay unsimplified so that they round as the surface
    // does.
    const Case cases[] = {
        {WindowZero, 0, 1.0},
        {WindowOne, 1, 1.0},
        {WindowOne, 0, 1 - height},
        {WindowZero, 1, 1 - height},
        {WindowQuarter, 0, 1 - 0.25 * height},
        {WindowQuarter, 1, 1 - (1 - 0.25) * height},
    };
    for (const Case& c : cases) {
        CDomeShape shape;
        shape.m_pSlopeHeight = HeightOfV;
        shape.m_pWindow = c.window;
        shape.m_Height = height;
        shape.m_Inverse = c.inverse;
        for (double v : {0.2, 0.7, 1.0}) {
            SCOPED_TRACE("inverse " + std::to_string(c.inverse) + " m " + std::to_string(c.m));
            EXPECT_EQ(PointOf(shape, 1.3, v).z, 1 - HeightOfV(v) * c.m);
        }
    }
}

// "Sans" is 0 everywhere, so with the inverse flag the whole dome is lifted.
TEST(GetPoint, NoWindowInvertedLiftsEveryPoint) {
    CDomeShape shape;
    shape.m_Inverse = 1;
    for (double v : {0.25, 0.5, 1.0}) {
        SCOPED_TRACE(v);
        // The window value 0 becomes 1 - 0 = 1 under the flag, so the default height of 0.5
        // applies in full and each point drops only half as far below z = 1.
        EXPECT_EQ(PointOf(shape, 2.0, v).z, 1 - SlopeCosinus(v) * (1 - 0.5));
    }
}

// Where the radius profile is 0 every meridian meets on the axis; with the
// height profile 0 as well, at the apex (0, 0, 1).
TEST(GetPoint, TheTopIsTheApex) {
    for (int window = 0; window < 14; ++window) {
        for (double twist : {0.0, 45.0}) {
            CDomeShape shape;
            shape.m_WindowIndex = window;
            shape.m_Twist = twist;
            // This outline stays finite for these angles, which the test needs: a zero radius
            // times an infinite outline would be NaN, not 0.
            shape.m_BaseIndex = 12;
            shape.SelectFunctions();
            for (int i = 0; i <= 20; ++i) {
                const double u = i * ((kPi + kPi) / 20);
                SCOPED_TRACE("window " + std::to_string(window) + " u " + std::to_string(u));
                const Point3 p = PointOf(shape, u, 0.0);
                // The outline is negative on part of the turn, where 0 times it gives -0.
                // EXPECT_EQ accepts that as 0.
                EXPECT_EQ(p.x, 0.0);
                EXPECT_EQ(p.y, 0.0);
                EXPECT_EQ(p.z, 1.0);
            }
        }
    }
}

// u is not wrapped: a full turn of the ten-digit pi overshoots 2 pi by
// 8.2e-10 radians, and the circle shows it.
TEST(GetPoint, DoesNotWrapAtTheSeam) {
    const CDomeShape shape;
    const Point3 start = PointOf(shape, 0.0, 0.5);
    const Point3 seam = PointOf(shape, kPi + kPi, 0.5);
    EXPECT_EQ(start.y, 0.0);
    // A u wrapped back to the start would give sin(0) and an exact 0 here.
    EXPECT_NE(seam.y, 0.0);
    EXPECT_EQ(seam.y, SlopeSinus(0.5) * std::sin(6.283185308));
    EXPECT_NEAR(seam.y, 0.0, 1e-9);
}

// A fixture holding the default dome's grid steps: 100 columns, 40 rows.
class ComputeCornersTest : public ::testing::Test {
protected:
    // Must stay declared before du and dv, since members are initialized in declaration order and
    // both steps read the record.
    CDomeShape shape;
    // 20 meridians per side times 5 sides make 100 columns, so du is 0.06283185308; dv is 1 / 40 =
    // 0.025.
    const double du = (kPi + kPi) / (shape.m_Meridian * shape.m_Sides);
    const double dv = 1.0 / shape.m_Parallel;
};

TEST_F(ComputeCornersTest, FollowTheCellOutline) {
    // The first and last columns and rows are included, so cells at the seam, the apex and the rim
    // are checked along with inner ones.
    for (int i : {0, 3, 57, 99}) {
        for (int j : {0, 1, 20, 39}) {
            const double u = i * du;
            const double v = j * dv;
            // The result is left in m_Corner and the next call overwrites it. PointOf evaluates
            // the same record through a const reference, so the corners stay in place while they
            // are compared.
            shape.ComputeCorners(u, v, du, dv);
            SCOPED_TRACE("column " + std::to_string(i) + " row " + std::to_string(j));
            const double u1 = u + du;
            const double v1 = v + dv;
            // The corners go round the cell: along u at the upper v, then down to the next v, then
            // back along u. Swapping two of them would cross the outline.
            ExpectSamePoint(shape.m_Corner[0], PointOf(shape, u, v));
            ExpectSamePoint(shape.m_Corner[1], PointOf(shape, u1, v));
            ExpectSamePoint(shape.m_Corner[2], PointOf(shape, u1, v1));
            ExpectSamePoint(shape.m_Corner[3], PointOf(shape, u1 - du, v1));
        }
    }
}

// Column 10 starts at u = 0.6283185308, but (u + du) - du comes back one
// bit lower, and the fourth corner is evaluated there: its x differs from
// the point at u in the last bit.
TEST_F(ComputeCornersTest, FourthCornerAngleIsComputedBack) {
    const double u = 10 * du;
    const double back = (u + du) - du;
    // Without this difference, and the one in x below, the test would pass even if the corner were
    // evaluated at u itself.
    ASSERT_NE(back, u);
    shape.ComputeCorners(u, 0.0, du, dv);
    const Point3 atBack = PointOf(shape, back, dv);
    const Point3 atU = PointOf(shape, u, dv);
    ASSERT_NE(atBack.x, atU.x);
    EXPECT_EQ(shape.m_Corner[3].x, atBack.x);
    EXPECT_EQ(shape.m_Corner[3].y, atBack.y);
    EXPECT_EQ(shape.m_Corner[3].z, atBack.z);
}

// The next row is reached as a sum, v + dv, not as the product the next
// cell starts from; the two disagree in the last bit on some rows.
TEST_F(ComputeCornersTest, NextRowIsASum) {
    // Counts the rows that actually distinguish the sum from the product, so that the loop cannot
    // pass by skipping all of them.
    int rowsWhereTheCornersShowIt = 0;
    for (int j = 0; j < 40; ++j) {
        const double v = j * dv;
        const Point3 atSum = PointOf(shape, du + du, v + dv);
        const Point3 atProduct = PointOf(shape, du + du, (j + 1) * dv);
        // Where both ways give the same point, the corners cannot show which one was used, so the
        // row is left out.
        if (atSum.x == atProduct.x && atSum.y == atProduct.y && atSum.z == atProduct.z) continue;
        ++rowsWhereTheCornersShowIt;
        // The cell starts at du, so its far edge lies at du + du, the angle of both probe points
        // above.
        shape.ComputeCorners(du, v, du, dv);
        SCOPED_TRACE(j);
        ExpectSamePoint(shape.m_Corner[2], atSum);
        // Doubling du is exact and so is taking du away again. This column therefore has no
        // difference from the step back in u, and a mismatch comes from the row.
        ExpectSamePoint(shape.m_Corner[3], PointOf(shape, (du + du) - du, v + dv));
    }
    EXPECT_GT(rowsWhereTheCornersShowIt, 0);
}

// Six decimals, enough to compare with readable values but too coarse for the last-bit rules,
// which other checks cover. A negative zero would print as -0.000000 and fail the comparison.
std::string Formatted(const Point3& p) {
    char text[96];
    std::snprintf(text, sizeof text, "%lf, %lf, %lf", p.x, p.y, p.z);
    return text;
}

TEST_F(ComputeCornersTest, FirstCellOfTheDefaultDomeTouchesTheApex) {
    shape.ComputeCorners(0 * du, 0 * dv, du, dv);
    // The radius is 0 on the first row, so the first two corners coincide and the four-cornered
    // cell has the shape of a triangle.
    EXPECT_EQ(Formatted(shape.m_Corner[0]), "0.000000, 0.000000, 1.000000");
    EXPECT_EQ(Formatted(shape.m_Corner[1]), "0.000000, 0.000000, 1.000000");
    EXPECT_EQ(Formatted(shape.m_Corner[2]), "0.039182, 0.002465, 0.999229");
    EXPECT_EQ(Formatted(shape.m_Corner[3]), "0.039260, 0.000000, 0.999229");
    EXPECT_EQ(shape.m_Corner[0].x, 0.0);
    EXPECT_EQ(shape.m_Corner[0].z, 1.0);
    // Exactly 0, because (0 + du) - du is 0 and the sine of 0 is 0.
    EXPECT_EQ(shape.m_Corner[3].y, 0.0);
    EXPECT_EQ(shape.m_Corner[2].x, SlopeSinus(dv) * std::cos(du));
    // The default window is 0 everywhere and the inverse flag is off, so the window factor is 1
    // and drops out.
    EXPECT_EQ(shape.m_Corner[2].z, 1 - SlopeCosinus(dv));
}

TEST_F(ComputeCornersTest, SecondCellReachesTheNextParallel) {
    shape.ComputeCorners(0 * du, 1 * dv, du, dv);
    // The same text as the fourth corner of the first cell: neighbouring rows meet on their common
    // parallel, at least to six decimals.
    EXPECT_EQ(Formatted(shape.m_Corner[0]), "0.039260, 0.000000, 0.999229");
    EXPECT_EQ(Formatted(shape.m_Corner[3]), "0.078459, 0.000000, 0.996917");
}

}  // namespace
