// The grid sampler must give every coordinate with the bits GetPoint gives,
// NaN patterns included, or the fast writer would drift from the slow one.
#include "geometry/grid_sampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "geometry/base_outlines.h"
#include "geometry/dome_shape.h"
#include "geometry/slope_profiles.h"
#include "geometry/window_profiles.h"

using namespace cupolith;

namespace {

// The smooth mesh's stencil exactly as the mesh steps it: a running angle
// and height, each step rounded, every point evaluated afresh.
void ReferenceStencil(const CDomeShape& shape, double u, double v, double du, double dv, Point3 out[12]) {
    double U = u;
    double V = v;
    shape.GetPoint(U, V, out[0]);
    U = U + du;
    shape.GetPoint(U, V, out[1]);
    V = V + dv;
    shape.GetPoint(U, V, out[2]);
    U = U - du;
    shape.GetPoint(U, V, out[3]);
    V = V - dv;
    V = V - dv;
    shape.GetPoint(U, V, out[4]);
    U = U + du;
    shape.GetPoint(U, V, out[5]);
    U = U + du;
    V = V + dv;
    shape.GetPoint(U, V, out[6]);
    V = V + dv;
    shape.GetPoint(U, V, out[7]);
    V = V + dv;
    U = U - du;
    shape.GetPoint(U, V, out[8]);
    U = U - du;
    shape.GetPoint(U, V, out[9]);
    V = V - dv;
    U = U - du;
    shape.GetPoint(U, V, out[10]);
    V = V - dv;
    shape.GetPoint(U, V, out[11]);
}

std::string Hex(const Point3& p) {
    char text[160];
    std::uint64_t bits[3];
    std::memcpy(bits, &p, sizeof bits);
    std::snprintf(text, sizeof text, "(%a, %a, %a) bits %016llx %016llx %016llx", p.x, p.y, p.z,
                  static_cast<unsigned long long>(bits[0]), static_cast<unsigned long long>(bits[1]),
                  static_cast<unsigned long long>(bits[2]));
    return text;
}

struct Variant {
    std::uint32_t sides;
    double parameter;
    double twist;
    double height;
    double perSide;
    std::int32_t inverse;
};

// The defaults, a twisted inverse dome with fractional windows, and singular
// parameters that make the base outlines divide by zero.
const Variant kVariants[] = {
    {5, 1.0, 0.0, 0.5, 1.0, 0},
    {3, 0.35, 37.5, 0.8, 2.5, 1},
    {4, -1.0, -90.0, 1.0, 1.0, 0},
    {6, -1.0, 0.0, 0.25, 3.0, 1},
};

struct Grid {
    std::uint32_t columns;
    std::uint32_t rows;
};

const Grid kGrids[] = {{1, 1}, {3, 1}, {7, 5}, {20, 3}};

class SamplerCheck {
public:
    explicit SamplerCheck(CDomeShape& shape) : m_shape(shape) {}

    void Compare(const char* what, std::uint32_t i, std::uint32_t j, const Point3* ours, const Point3* theirs,
                 int count) {
        ++m_cells;
        for (int k = 0; k < count; ++k)
            m_nans += std::isnan(theirs[k].x) + std::isnan(theirs[k].y) + std::isnan(theirs[k].z);
        if (std::memcmp(ours, theirs, sizeof(Point3) * static_cast<std::size_t>(count)) == 0) return;
        ++m_failures;
        if (m_failures > 5) return;
        for (int k = 0; k < count; ++k) {
            if (std::memcmp(&ours[k], &theirs[k], sizeof(Point3)) == 0) continue;
            ADD_FAILURE() << what << " base " << m_shape.m_BaseIndex << " slope " << m_shape.m_SlopeIndex << " window "
                          << m_shape.m_WindowIndex << " sides " << m_shape.m_Sides << " twist " << m_shape.m_Twist
                          << " inverse " << m_shape.m_Inverse << " cell (" << i << ", " << j << ") point " << k
                          << ": sampler " << Hex(ours[k]) << ", GetPoint " << Hex(theirs[k]);
            break;
        }
    }

    // Every cell of a columns x rows grid, corners and stencil, both sample
    // sets, against ComputeCorners and the reference stencil.
    void CheckGrid(std::uint32_t columns, std::uint32_t rows) {
        const double du = (PI_LITERAL + PI_LITERAL) / static_cast<double>(columns);
        const double dv = 1.0 / static_cast<double>(rows);
        GridSampler corners(m_shape, rows, du, dv, SampleSet::Corners);
        GridSampler stencil(m_shape, rows, du, dv, SampleSet::Stencil);
        for (std::uint32_t i = 0; i < columns; ++i) {
            corners.BeginColumn(i);
            stencil.BeginColumn(i);
            const double u = static_cast<double>(i) * du;
            for (std::uint32_t j = 0; j < rows; ++j) {
                const double v = static_cast<double>(j) * dv;
                m_shape.ComputeCorners(u, v, du, dv);
                Point3 ours[12];
                corners.Corners(j, ours);
                Compare("corners", i, j, ours, m_shape.m_Corner, 4);
                stencil.Corners(j, ours);
                Compare("corners of a stencil sampler", i, j, ours, m_shape.m_Corner, 4);
                Point3 reference[12];
                ReferenceStencil(m_shape, u, v, du, dv, reference);
                stencil.Stencil(j, ours);
                Compare("stencil", i, j, ours, reference, 12);
            }
        }
    }

    std::uint64_t cells() const { return m_cells; }
    std::uint64_t failures() const { return m_failures; }
    std::uint64_t nans() const { return m_nans; }

private:
    CDomeShape& m_shape;
    std::uint64_t m_cells = 0;
    std::uint64_t m_failures = 0;
    std::uint64_t m_nans = 0;
};

void Apply(CDomeShape& shape, const Variant& variant) {
    shape.m_Sides = variant.sides;
    shape.m_Parameter = variant.parameter;
    shape.m_Twist = variant.twist;
    shape.m_Height = variant.height;
    shape.m_PerSide = variant.perSide;
    shape.m_Inverse = variant.inverse;
}

}  // namespace

// Every base outline with every slope profile and every window profile.
TEST(GridSampler, MatchesGetPointForEveryShapeBitForBit) {
    CDomeShape shape;
    SamplerCheck check(shape);
    for (std::size_t base = 0; base < kBaseOutlines.size(); ++base) {
        for (std::size_t slope = 0; slope < kSlopeProfiles.size(); ++slope) {
            for (std::size_t window = 0; window < kWindowProfiles.size(); ++window) {
                shape.m_BaseIndex = static_cast<std::int32_t>(base);
                shape.m_SlopeIndex = static_cast<std::int32_t>(slope);
                shape.m_WindowIndex = static_cast<std::int32_t>(window);
                shape.SelectFunctions();
                for (const Variant& variant : kVariants) {
                    Apply(shape, variant);
                    check.CheckGrid(7, 5);
                }
            }
        }
    }
    EXPECT_EQ(check.failures(), 0u) << "of " << check.cells() << " cells";
    // The singular parameters must have reached the NaN paths.
    EXPECT_GT(check.nans(), 0u);
}

// Grid sizes from one cell to more rows than the sampler caches at once.
TEST(GridSampler, MatchesGetPointOnEveryGridSize) {
    CDomeShape shape;
    SamplerCheck check(shape);
    for (const Variant& variant : kVariants) {
        Apply(shape, variant);
        for (const Grid& grid : kGrids) check.CheckGrid(grid.columns, grid.rows);
    }
    Apply(shape, kVariants[1]);
    check.CheckGrid(2, 20000);
    EXPECT_EQ(check.failures(), 0u) << "of " << check.cells() << " cells";
}

// The wire frame of a grid without rows asks for the corners of row 0 with
// a zero height step; the face mesh's infinite steps of an empty grid, and
// rows outside the grid, still give what ComputeCorners gives.
TEST(GridSampler, MatchesComputeCornersWithoutRowsAndOutsideTheGrid) {
    CDomeShape shape;
    SamplerCheck check(shape);
    for (const Variant& variant : kVariants) {
        Apply(shape, variant);
        for (std::uint32_t columns : {1u, 3u, 10u}) {
            const double du = (PI_LITERAL + PI_LITERAL) / static_cast<double>(columns);
            for (double dv : {0.0, HUGE_VAL}) {
                GridSampler sampler(shape, 0, du, dv, SampleSet::Corners);
                for (std::uint32_t i = 0; i < columns; ++i) {
                    sampler.BeginColumn(i);
                    const double u = static_cast<double>(i) * du;
                    for (std::uint32_t j : {0u, 2u}) {
                        shape.ComputeCorners(u, static_cast<double>(j) * dv, du, dv);
                        Point3 ours[4];
                        sampler.Corners(j, ours);
                        check.Compare("corners without rows", i, j, ours, shape.m_Corner, 4);
                    }
                }
            }
        }
    }
    // Rows past the end, and back again, from a grid of a few rows.
    const double du = (PI_LITERAL + PI_LITERAL) / 5;
    const double dv = 1.0 / 3;
    GridSampler sampler(shape, 3, du, dv, SampleSet::Stencil);
    sampler.BeginColumn(4);
    for (std::uint32_t j : {0u, 7u, 1u, 4294967295u, 2u}) {
        const double u = 4 * du;
        const double v = static_cast<double>(j) * dv;
        Point3 ours[12];
        Point3 reference[12];
        sampler.Stencil(j, ours);
        ReferenceStencil(shape, u, v, du, dv, reference);
        check.Compare("stencil outside the grid", 4, j, ours, reference, 12);
    }
    EXPECT_EQ(check.failures(), 0u) << "of " << check.cells() << " cells";
}

TEST(GridSampler, RefusesAStencilFromACornerSampler) {
    CDomeShape shape;
    GridSampler sampler(shape, 4, 0.1, 0.25, SampleSet::Corners);
    sampler.BeginColumn(0);
    Point3 out[12];
    EXPECT_THROW(sampler.Stencil(0, out), std::logic_error);
}
