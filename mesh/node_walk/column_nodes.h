// The nodes of the two columns a walk of the node mesh stands between, the
// previous one and the current one, evaluated a column at a time from a
// sampler of the grid's nodes, and as the format judges them
// (MeshParts::judge) when it judges triangles.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/dome_shape.h"
#include "geometry/grid_sampler.h"
#include "geometry/point_math.h"
#include "mesh/node_mesh.h"
#include "mesh/node_walk/cell_walk.h"

namespace cupolith::node_walk {

using JudgeRule = Point3 (*)(const Point3&);

class ColumnNodes {
public:
    // With the rows' heights from `corners` when given (it outlives the
    // columns), else from a table of their own; `judge` null when the
    // triangles are not judged.
    ColumnNodes(const CDomeShape& shape, const NodeGrid& grid, const RowTable* corners, JudgeRule judge);

    // Column c's nodes into `out`, a node a row; not judged.
    void Evaluate(std::uint32_t column, std::vector<Point3>& out);
    // Column c as the current column, judged.
    void Load(std::uint32_t column);
    // The current column becomes the previous one.
    void Shift();

    const std::vector<Point3>& current() const { return m_current; }
    // The previous and the current column with their vertices, for their
    // cells.
    CellColumn Previous(const std::vector<std::uint64_t>& index) const;
    CellColumn Current(const std::vector<std::uint64_t>& index) const;
    // Column 0's nodes again as the current column, at the seam, judged.
    CellColumn Seam(const std::vector<Point3>& firstPosition, const std::vector<std::uint64_t>& index);

    // The sampler of the grid's nodes, which finding the poles walks too.
    GridSampler& sampler() { return m_sampler; }

private:
    void Judge(const std::vector<Point3>& nodes, std::vector<Point3>& judged) const;
    const Point3* JudgedOf(const std::vector<Point3>& nodes, const std::vector<Point3>& judged) const {
        return m_judge ? judged.data() : nodes.data();
    }

    std::uint32_t m_rows;
    GridSampler m_sampler;
    JudgeRule m_judge;
    std::vector<Point3> m_previous;
    std::vector<Point3> m_current;
    std::vector<Point3> m_previousJudged;  // empty when not judged
    std::vector<Point3> m_currentJudged;
};

}  // namespace cupolith::node_walk
