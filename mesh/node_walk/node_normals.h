// The smooth normals of the node mesh's vertices: each node's from the
// union's own stencil around it, so that it has the union's bits wherever
// that gives a direction; beside the seam, with the neighbours across it
// found where the walk asks (SeamNormals).
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/dome_shape.h"
#include "geometry/grid_sampler.h"
#include "geometry/point_math.h"
#include "mesh/node_mesh.h"
#include "mesh/node_walk/poles.h"
#include "mesh/node_walk/walk_start.h"

namespace cupolith::node_walk {

// Where the normals of the two columns beside the seam find their
// neighbours on its other side.
enum class SeamNormals {
    // In the column across the seam, as every other meridian finds them in
    // the columns beside it: the normals of the shared-node formats.
    AcrossSeam,
    // Where the union's stencils put them, at u = -du and a full turn: a
    // base or window that does not repeat past a full turn is another
    // surface there. The print formats' solid offsets its inner skin along
    // these.
    UnionStencil,
};

class NodeNormals {
public:
    // With the rows' heights from `stencil` when given (it outlives the
    // normals), else from a table of their own. Without `normals` every
    // vertex has the vertical axis, and no stencil is evaluated.
    NodeNormals(const CDomeShape& shape, const NodeGrid& grid, const RowTable* stencil, bool normals);

    // The normals of the two columns beside the seam, into the start,
    // whose poles are found.
    void FindSeamNormals(SeamNormals seam, WalkStart& start);

    // Before the normals of column c.
    void BeginColumn(std::uint32_t c) {
        if (m_normals && c > 0) m_stencil.BeginColumn(c);
    }

    // Node (c, j)'s normal, column c begun: the seam's two columns' from
    // the start, the others' from the stencil.
    Point3 Normal(std::uint32_t c, std::uint32_t j, const WalkStart& start) {
        if (!m_normals) return {0, 0, 1};
        if (c == 0) return start.firstNormal[j];
        if (c + 1 == m_columns && !start.lastNormal.empty()) return start.lastNormal[j];
        return StencilNormalAt(j, start.poles);
    }

private:
    // A node and its four grid neighbours, as the union's stencil places
    // them.
    struct NodeStar {
        Point3 here;
        Point3 previousRow;
        Point3 previousColumn;
        Point3 nextColumn;
        Point3 nextRow;
    };

    NodeStar StarAt(std::uint32_t j);
    std::vector<NodeStar> StarsOfColumn(std::uint32_t c);
    std::vector<Point3> NormalsOf(const std::vector<NodeStar>& stars, const Poles& poles) const;
    Point3 StencilNormalAt(std::uint32_t j, const Poles& poles);
    Point3 NormalOf(std::uint32_t j, const NodeStar& star, const Poles& poles) const;

    std::uint32_t m_columns;
    std::uint32_t m_rows;
    bool m_normals;
    GridSampler m_stencil;  // the union's stencils
};

// Called for every node a walk with normals writes: inline, so that the
// stencil's points go straight to NormalOf.

// Node j of the stencil's column and its neighbours, from the very stencil
// the union evaluates: corner 0 of the cell that starts at the node, corner
// 3 of the last row's cell on the rim. The grid has rows.
inline NodeNormals::NodeStar NodeNormals::StarAt(std::uint32_t j) {
    const bool rim = j == m_rows;
    Point3 s[12];
    m_stencil.Stencil(rim ? j - 1 : j, s);
    // Here, previous row, previous column, next column, next row.
    static constexpr int kCorner0[5] = {0, 4, 11, 1, 3};
    static constexpr int kCorner3[5] = {3, 0, 10, 2, 9};
    const int* k = rim ? kCorner3 : kCorner0;
    return NodeStar{s[k[0]], s[k[1]], s[k[2]], s[k[3]], s[k[4]]};
}

// Node j's normal in the column the stencil is on.
inline Point3 NodeNormals::StencilNormalAt(std::uint32_t j, const Poles& poles) {
    if (m_rows == 0) return {0, 0, 1};
    return NormalOf(j, StarAt(j), poles);
}

}  // namespace cupolith::node_walk
