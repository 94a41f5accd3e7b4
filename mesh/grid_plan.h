// The grids of one write of a dome, settled once from the record before
// any file is touched: the face grid and the wire grid of the sections
// that are on, the cells the progress counts, and the walks the formats of
// shared vertices make of them. Every writer and every bound of a file's
// room takes its grids from the plan, so a dome's counts are worked out,
// and a grid too large refused, in one place.
#pragma once

#include <cstdint>
#include <optional>

#include "geometry/dome_shape.h"
#include "mesh/grid_counts.h"
#include "mesh/node_mesh.h"

namespace cupolith {

// The walks a file of shared vertices makes: the face grid with the wire
// frame's lines on it when both share one grid, as they do whenever the
// window wrote the counts; else the wire frame's own grid after the faces.
struct MeshWalks {
    bool faces = false;        // a walk of the face grid
    bool wireOwn = false;      // a walk of the wire grid of its own
    bool wireOnFaces = false;  // the wire frame's lines on the face walk
    NodeGrid faceGrid{};
    NodeGrid wireGrid{};
    std::uint64_t cells = 0;  // for the progress
    MeshParts faceParts;      // the faces' walk, with smooth normals
    MeshParts wireParts;      // the wire frame's own walk
};

struct GridPlan {
    std::optional<FaceGrid> face;  // when Face is on
    std::optional<WireGrid> wire;  // when Wire is on
    // The cells of both sections, as the include files' progress counts
    // them (a wire frame without rows counts one cell per column);
    // saturates instead of wrapping.
    std::uint64_t cells = 0;
    MeshWalks walks;

    // Face and Wire both off: there is nothing to write.
    bool empty() const { return !face && !wire; }
};

// Throws GridTooLarge, naming the fields whose product does not fit (the
// wire frame's first when both sections are too large). A section that is
// off is not counted.
GridPlan PlanGrids(const CDomeShape& shape);

}  // namespace cupolith
