// The dome as the preview draws it: the face grid's nodes and triangles and
// the wire lattice's lines, sampled from the same GetPoint as the include
// file, so that what the user sees is what Generate writes.
//
// A grid too large to draw at interactive speed is sampled with a stride
// over its own grid lines: every sampled node is an exact node of the real
// grid, only fewer of them are shown, and the mesh says so.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/dome_shape.h"

namespace cupolith {

struct PreviewOptions {
    // At most this many cells of the face grid, and as many of the wire
    // lattice, are sampled; a larger grid is drawn coarser.
    std::uint64_t cellBudget = 40000;
};

// Indices into PreviewMesh::nodes, corner order as the flat faces of the
// include file: (0, 1, 2) and (2, 3, 0) of each cell.
struct PreviewTriangle {
    std::uint32_t a;
    std::uint32_t b;
    std::uint32_t c;
};

enum class PreviewLineKind : std::uint8_t {
    Meridian,           // along v, u constant
    Parallel,           // along u, v constant
    MainDiagonal,       // cell corner 0 to corner 2
    SecondaryDiagonal,  // cell corner 1 to corner 3
};

// One straight segment of the wire frame.
struct PreviewLine {
    Point3 a;
    Point3 b;
    PreviewLineKind kind;
    bool main;  // rank of its meridian or parallel; diagonals count as secondary
};

// Which grid lines a sampled axis keeps: every stride-th index from 0, and
// always the last one (the full turn, the rim), so the sample covers the
// same surface as the grid.
struct PreviewAxis {
    std::uint64_t count = 0;           // cells of the real grid along this axis
    std::uint64_t stride = 1;          // 1: every grid line is kept
    std::vector<std::uint64_t> lines;  // the kept grid-line indices, increasing
};

struct PreviewBounds {
    Point3 min{0, 0, 0};
    Point3 max{0, 0, 0};
    bool empty = true;  // no finite point at all
};

struct PreviewMesh {
    // The face grid, as sampled: nodes column by column, each column from
    // the top (v = 0) to the rim, (columns.lines.size()) x (rows.lines.size()).
    PreviewAxis columns;
    PreviewAxis rows;
    std::vector<Point3> nodes;
    std::vector<bool> nodeFinite;
    // Unit normals per node, filled only for smooth faces; a node whose
    // normal cannot be estimated has nodeNormalUsable false and its
    // triangles are shaded flat.
    std::vector<Point3> normals;
    std::vector<bool> nodeNormalUsable;
    std::vector<PreviewTriangle> triangles;
    bool smooth = false;

    // The wire lattice, as sampled.
    PreviewAxis meridians;
    PreviewAxis parallels;
    std::vector<PreviewLine> lines;
    // How many of the kept lattice lines are main lines.
    std::uint64_t mainMeridianLines = 0;
    std::uint64_t mainParallelLines = 0;

    // Some grid was drawn from a coarser sample than the record's.
    bool coarse = false;
    // Some grid's counts do not fit in 32 bits: the include file would not
    // be written, so the mesh is empty.
    bool tooLarge = false;
    // Points that are not finite were met and left out, as the writer does.
    std::uint64_t skipped = 0;

    PreviewBounds bounds;

    std::uint32_t NodeIndex(std::size_t column, std::size_t row) const {
        return static_cast<std::uint32_t>(column * rows.lines.size() + row);
    }
};

// Samples the record's current shape (SelectFunctions must have run).
PreviewMesh BuildPreviewMesh(const CDomeShape& shape, const PreviewOptions& options = {});

// The grid lines a stride keeps of count cells: 0, stride, 2 stride ... and
// count. Empty when count is 0.
std::vector<std::uint64_t> SampledLines(std::uint64_t count, std::uint64_t stride);

}  // namespace cupolith
