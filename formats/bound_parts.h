// What the formats' bounds of the room their files take (formats/size_bound.h)
// are made of: sums and products that saturate instead of wrapping, the
// widths of the numbers from a sample of the planned grids' own nodes
// (mesh/grid_plan.h), and the counts of nodes, rods and triangles. Each
// format's own bound is beside its writer.
#pragma once

#include <cstdint>
#include <string_view>

#include "geometry/dome_shape.h"
#include "mesh/grid_plan.h"

namespace cupolith::bound {

// Fraction digits the OBJ's shortest exact notation may need: a tiny
// coordinate such as 6e-17 (a cosine's rounding) has 16 zeros first.
inline constexpr std::uint64_t kObjFractionDigits = 40;

std::uint64_t Add(std::uint64_t a, std::uint64_t b);
std::uint64_t Times(std::uint64_t a, std::uint64_t b);

// Decimal digits of a whole number, at least one.
std::uint64_t Digits(std::uint64_t value);

// The widths of the numbers in a text file, from the largest coordinate
// found on a sample of the grids' nodes with one more digit in hand; a
// surface that is far larger between the samples than on them (near a
// singular value of a shape function) could still write more.
struct NumberWidths {
    std::uint64_t point;     // a coordinate in "%lf"
    std::uint64_t normal;    // a normal in "%lf": sums of cross products
    std::uint64_t objPoint;  // a coordinate in the OBJ's exact notation
    std::uint64_t objNormal;
};
NumberWidths WidthsOf(const CDomeShape& shape, const GridPlan& grids);

// The lines of a text file no grid changes (the wire frame's defaults are
// the most of them), and its lines with the dome's identifier, each with
// room for it.
std::uint64_t TextFrameBytes(std::string_view name);

std::uint64_t Nodes(std::uint64_t columns, std::uint64_t rows);

// Segments from each node or cell: the parallel, the meridian, and the
// diagonals that are on.
std::uint64_t SegmentsPerCell(const CDomeShape& shape);

// The binary formats need no widths: every number takes its fixed bytes.
// Lines and joints of the wire frame, from each node: its segments and a
// joint, with the rim's and the seam's few more counted as one more segment.
std::uint64_t WireRods(const GridPlan& grids, const CDomeShape& shape);
std::uint64_t WireJoints(const GridPlan& grids);
std::uint64_t FaceNodes(const GridPlan& grids);
std::uint64_t FaceCells(const GridPlan& grids);

// Triangles and vertices of the print formats: the solid (outer and inner
// skins, the rim's band or the foot, a fan closing each skin's top) and the lattice (a
// prism a rod, a sphere a joint).
std::uint64_t PrintTriangles(const GridPlan& grids, const CDomeShape& shape);
std::uint64_t PrintVertices(const GridPlan& grids, const CDomeShape& shape);

}  // namespace cupolith::bound
