// The surface points of a whole grid, cell by cell, at the cost of its rows
// and columns rather than its cells: the base outline and the window are
// evaluated once per distinct angle of a column, the slope profiles and the
// twist once per distinct height, and each point is put together from them
// with the very operations GetPoint uses, so every coordinate has the same
// bits as GetPoint's (NaN patterns included).
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/dome_shape.h"

// What the caller asks for: a cell's four corners, or its twelve-point
// stencil for the smooth mesh (which includes the corners).
enum class SampleSet { Corners, Stencil };

class GridSampler {
public:
    // Cells at u = i * du and v = j * dv. The heights of rows 0 .. rows - 1
    // are cached (in blocks of rows for a very tall grid); any other row may
    // be asked for too and is evaluated when asked.
    GridSampler(const CDomeShape& shape, std::uint32_t rows, double du, double dv, SampleSet set);

    // Evaluates the angles of column i; call before the column's cells.
    void BeginColumn(std::uint32_t i);

    // Equal to ComputeCorners(i * du, j * dv, du, dv).
    void Corners(std::uint32_t j, Point3 out[4]);

    // The smooth mesh's stencil of cell (i, j), with the running angle and
    // height stepped as the mesh steps them. Needs SampleSet::Stencil.
    void Stencil(std::uint32_t j, Point3 out[12]);

    // Distinct angles per column and heights per row.
    static constexpr int kStencilAngles = 8;
    static constexpr int kStencilHeights = 8;

private:
    struct AngleSample {
        double bx;  // base outline
        double by;
        double m;  // window factor
    };
    struct HeightSample {
        double r;  // slope radius
        double h;  // slope height
        double c;  // cosine and sine of the twist
        double s;
    };

    AngleSample SampleAngle(double u) const;
    HeightSample SampleHeight(double v) const;
    void FillRows(std::uint32_t first);
    const HeightSample* Row(std::uint32_t j);
    void Assemble(const AngleSample& a, const HeightSample& h, Point3& out) const;

    BaseFunction m_baseX;
    BaseFunction m_baseY;
    SlopeFunction m_slopeRadius;
    SlopeFunction m_slopeHeight;
    WindowFunction m_window;
    double m_sides;
    double m_parameter;
    double m_twist;
    double m_height;
    double m_perSide;
    bool m_inverse;

    std::uint32_t m_rows;
    double m_du;
    double m_dv;
    int m_anglesPerColumn;
    int m_heightsPerRow;

    AngleSample m_angles[kStencilAngles];
    // A block of consecutive rows, m_heightsPerRow samples each; a grid with
    // more rows than a block holds refills it as the rows go by.
    std::vector<HeightSample> m_heights;
    std::uint32_t m_blockFirst = 0;
    std::uint32_t m_blockRows = 0;
    std::uint32_t m_blockCapacity;
};
