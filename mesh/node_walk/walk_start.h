// What every piece of a walk of the node mesh shares, found once before
// any on the thread that plans the walk: the heights of the rows, the rows
// that close to one point, and column 0, whose vertices the seam and those
// rows reuse.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/dome_shape.h"
#include "geometry/grid_sampler.h"
#include "geometry/point_math.h"
#include "mesh/node_mesh.h"
#include "mesh/node_walk/poles.h"

namespace cupolith::node_walk {

// A grid without rows has its one row at v = 0.
inline double RowStepOf(const NodeGrid& grid) { return grid.rows == 0 ? 0.0 : grid.dv; }

// The heights of the rows, evaluated once for the samplers of every thread.
struct RowTables {
    RowTables(const CDomeShape& shape, const NodeGrid& grid, bool normals)
        : corners(shape, grid.rows, RowStepOf(grid), SampleSet::Corners),
          stencil(shape, normals ? grid.rows : 0, RowStepOf(grid), SampleSet::Stencil) {}
    RowTable corners;
    RowTable stencil;
};

struct WalkStart {
    Poles poles;
    std::vector<std::uint64_t> firstIndex;  // column 0's vertices, numbered from 0
    std::vector<Point3> firstPosition;
    // When the walk has normals: column 0's, for it and its seam copy; the
    // last column's when they come across the seam.
    std::vector<Point3> firstNormal;
    std::vector<Point3> lastNormal;
};

}  // namespace cupolith::node_walk
