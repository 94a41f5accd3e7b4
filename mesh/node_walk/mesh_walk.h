// One walk of the node mesh over a run of its columns, on one thread: the
// columns' nodes (ColumnNodes), their vertices (ColumnVertices) with their
// normals (NodeNormals), and the cells between each column and the next
// (CellWalk), closing on the next piece's first column or on the seam.
#pragma once

#include <cstdint>

#include "geometry/dome_shape.h"
#include "mesh/node_mesh.h"
#include "mesh/node_walk/cell_walk.h"
#include "mesh/node_walk/column_nodes.h"
#include "mesh/node_walk/column_vertices.h"
#include "mesh/node_walk/node_normals.h"
#include "mesh/node_walk/walk_start.h"

namespace cupolith::node_walk {

class MeshWalk {
public:
    // With the heights of the rows from tables the caller shares (which
    // outlive the walk), or from tables of its own when there are none.
    MeshWalk(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, const MeshParts& parts,
             const RowTables* tables = nullptr, NodeRule writable = IsWritable);

    // The poles and column 0, with the normals of the columns beside the
    // seam when this walk has normals.
    WalkStart FindStart(SeamNormals seam);

    // Columns [first, end) with their vertices numbered from `firstVertex`,
    // the cells and lines from each of them to the next column, and at the
    // end of the grid the seam's. Returns the vertices visited.
    MeshCounts Walk(const WalkStart& start, std::uint32_t first, std::uint32_t end, std::uint64_t firstVertex,
                    MeshVisitor& visitor, WalkTally tally);

private:
    void CloseOnNextPiece(std::uint32_t end);
    void CloseOnSeam(const WalkStart& start, bool cells);

    NodeGrid m_grid;
    VertexSharing m_sharing;
    MeshParts m_parts;
    NodeRule m_writable;
    ColumnNodes m_nodes;
    NodeNormals m_normals;
    ColumnVertices m_vertices;
    CellWalk m_cells;
};

}  // namespace cupolith::node_walk
