// The rows of the node grid whose nodes all coincide (the apex, a rim that
// closes to a point), with the normal of the fan of cells around each.
#pragma once

#include <cstdint>

#include "geometry/grid_sampler.h"
#include "geometry/point_math.h"
#include "mesh/node_mesh.h"

namespace cupolith::node_walk {

struct Pole {
    bool merged = false;  // one vertex for the row: column 0's
    Point3 normal{0, 0, 0};
    bool hasNormal = false;
    bool onePoint = false;  // every node of the row is one point, merged or not
};

struct Poles {
    Pole top;
    Pole rim;
    std::uint32_t rows = 0;

    // Row j's pole: the top's at row 0, the rim's at the last row, else
    // none.
    const Pole* At(std::uint32_t j) const {
        if (j == 0) return &top;
        if (j == rows) return &rim;
        return nullptr;
    }
};

// The top row and the rim, from `corners` (a sampler of the grid's nodes):
// one point when every column's node there is the same writable point,
// merged into one vertex when the vertices are shared by node.
Poles FindPoles(GridSampler& corners, const NodeGrid& grid, NodeRule writable, VertexSharing sharing);

}  // namespace cupolith::node_walk
