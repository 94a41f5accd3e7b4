// The surface points of a whole grid, cell by cell, at the cost of its rows
// and columns rather than its cells: the base outline and the window are
// evaluated once per distinct angle of a column, the slope profiles and the
// twist once per distinct height, and each point is put together from them
// by the formula GetPoint uses (geometry/surface_formula.h), so every
// coordinate has the same bits as GetPoint's (NaN patterns included).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "geometry/dome_shape.h"
#include "geometry/surface_formula.h"

namespace cupolith {

// What the caller asks for: a cell's four corners, or its twelve-point
// stencil for the smooth mesh (which includes the corners).
enum class SampleSet { Corners, Stencil };

// The heights of a grid's first rows, evaluated once; read-only afterwards,
// so the samplers of several threads can share one table.
class RowTable {
public:
    // Rows beyond this many are left to the samplers, a block at a time:
    // the table stays within a megabyte however tall the grid.
    static constexpr std::uint32_t kMaxRows = 4096;

    RowTable(const CDomeShape& shape, std::uint32_t rows, double dv, SampleSet set);

    std::uint32_t rows() const { return m_rows; }  // rows in the table
    int heightsPerRow() const { return m_heightsPerRow; }
    const HeightSample* Row(std::uint32_t j) const {
        return m_heights.data() + static_cast<std::size_t>(j) * static_cast<std::size_t>(m_heightsPerRow);
    }

private:
    std::uint32_t m_rows;
    int m_heightsPerRow;
    std::vector<HeightSample> m_heights;
};

class GridSampler {
public:
    // Cells at u = i * du and v = j * dv of a grid of `rows` rows, with a
    // table of its own. Any row may be asked for, also outside the grid.
    GridSampler(const CDomeShape& shape, std::uint32_t rows, double du, double dv, SampleSet set);

    // The same with a table shared with other samplers; it must outlive
    // this sampler and have been made with the same shape, dv and set.
    GridSampler(const CDomeShape& shape, const RowTable& table, double du, double dv, SampleSet set);

    GridSampler(const GridSampler&) = delete;
    GridSampler& operator=(const GridSampler&) = delete;

    // Evaluates the angles of column i; call before the column's cells.
    void BeginColumn(std::uint32_t i);

    // Equal to ComputeCorners(i * du, j * dv, du, dv).
    void Corners(std::uint32_t j, Point3 out[4]);

    // The grid node (i, j): equal to GetPoint(i * du, j * dv).
    Point3 Node(std::uint32_t j);

    // The smooth mesh's stencil of cell (i, j), with the running angle and
    // height stepped as the mesh steps them. Needs SampleSet::Stencil.
    void Stencil(std::uint32_t j, Point3 out[12]);

    // Distinct angles per column and heights per row.
    static constexpr int kStencilAngles = 8;
    static constexpr int kStencilHeights = 8;

private:
    GridSampler(const CDomeShape& shape, std::unique_ptr<const RowTable> own, const RowTable* shared, double du,
                double dv, SampleSet set);

    const HeightSample* Row(std::uint32_t j);
    void FillBlock(std::uint32_t first);
    void Assemble(const AngleSample& a, const HeightSample& h, Point3& out) const;

    SurfaceTerms m_terms;
    double m_du;
    double m_dv;
    int m_anglesPerColumn;
    int m_heightsPerRow;

    std::unique_ptr<const RowTable> m_ownTable;  // unless shared
    const RowTable* m_table;

    AngleSample m_angles[kStencilAngles];
    // Rows past the table, a block of consecutive rows at a time, filled
    // from the first row asked for that it does not hold.
    std::vector<HeightSample> m_block;
    std::uint32_t m_blockFirst = 0;
    std::uint32_t m_blockRows = 0;
};

}  // namespace cupolith
