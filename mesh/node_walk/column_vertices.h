// The vertices of the node mesh a column at a time: each node a format can
// write numbered in the walk's order and visited with its position and
// normal, a merged pole's nodes given column 0's vertex, and at the end of
// the grid, where the texture needs it, column 0's nodes again as the
// seam's copy.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/point_math.h"
#include "mesh/node_mesh.h"
#include "mesh/node_walk/node_normals.h"
#include "mesh/node_walk/walk_start.h"

namespace cupolith::node_walk {

// The vertices of column c as a walk numbers them, into `index`, `next`
// the first free number; nothing is visited. Column 0's numbers, which a
// merged pole reuses, are the start's.
void NumberColumn(std::uint32_t c, const std::vector<Point3>& nodes, const WalkStart& start, NodeRule writable,
                  std::vector<std::uint64_t>& index, std::uint64_t& next);

class ColumnVertices {
public:
    ColumnVertices(const NodeGrid& grid, NodeRule writable);

    // Before the columns of a walk, numbered on from `firstVertex`.
    void Begin(const WalkStart& start, MeshVisitor& visitor, std::uint64_t firstVertex);

    // Column c's vertices as the current column's, from its nodes, each
    // visited with its normal.
    void Write(std::uint32_t c, const std::vector<Point3>& nodes, NodeNormals& normals);
    // Column `columns`: column 0's nodes again, with the texture's other
    // edge, as the current column's.
    void WriteSeamCopy(NodeNormals& normals);
    // Column c's numbers as the walk of the next piece gives them, as the
    // current column's; nothing is visited.
    void NumberAhead(std::uint32_t c, const std::vector<Point3>& nodes);
    // The current column's numbers become the previous column's.
    void Shift();

    const std::vector<std::uint64_t>& previous() const { return m_previous; }
    const std::vector<std::uint64_t>& current() const { return m_current; }
    // The vertices visited since Begin, and the nodes left out.
    MeshCounts counts() const;

private:
    std::uint64_t Emit(std::uint32_t column, std::uint32_t row, const Point3& position, const Point3& normal);

    std::uint32_t m_columns;
    std::uint32_t m_rows;
    NodeRule m_writable;
    std::vector<std::uint64_t> m_previous;
    std::vector<std::uint64_t> m_current;
    // During a walk:
    const WalkStart* m_start = nullptr;
    MeshVisitor* m_visitor = nullptr;
    std::uint64_t m_first = 0;
    std::uint64_t m_next = 0;  // the next vertex's number
    std::uint64_t m_nodesLeftOut = 0;
};

}  // namespace cupolith::node_walk
