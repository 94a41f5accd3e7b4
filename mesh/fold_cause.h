// Why the solid's inner skin folds over at a cell, told from the surface
// itself. The inner skin is the outer one moved along the node normals,
// each found from the node's four grid neighbours: a fold comes from what
// the surface does within a column or a row of the cell.
//
// Where the surface steps (a window profile that is a step function, as
// Etage, Scie or Carree are, or a slope profile that is) or creases (a cusp
// of the base outline, a kink of the window or slope profile), the offset
// crosses itself however thin the wall and however fine the grid; only
// where the surface is smooth but curves more tightly than the wall is
// thick may a thinner wall or a finer grid help.
#pragma once

#include <array>
#include <cstdint>

#include "geometry/dome_shape.h"
#include "geometry/point_math.h"
#include "mesh/node_mesh.h"

namespace cupolith {

enum class FoldCause {
    NearApex,   // in the top tenth of the rows: a pointed top
    Jump,       // where the surface steps
    Cusp,       // where the surface creases
    Curvature,  // where it curves more tightly than the wall is thick
};

// Folded faces by cause.
struct FoldCounts {
    std::uint64_t nearApex = 0;
    std::uint64_t atJump = 0;
    std::uint64_t atCusp = 0;
    std::uint64_t curvature = 0;

    void Take(FoldCause cause) {
        switch (cause) {
            case FoldCause::NearApex: ++nearApex; break;
            case FoldCause::Jump: ++atJump; break;
            case FoldCause::Cusp: ++atCusp; break;
            case FoldCause::Curvature: ++curvature; break;
        }
    }
    void Add(const FoldCounts& other) {
        nearApex += other.nearApex;
        atJump += other.atJump;
        atCusp += other.atCusp;
        curvature += other.curvature;
    }
    std::uint64_t Total() const { return nearApex + atJump + atCusp + curvature; }
};

// The turn, in degrees, by which the surface must crease however closely
// one looks to count as a cusp.
inline constexpr double kCuspDegrees = 10;

// A curve across the surface: a row (the angle u running) or a column
// (the height v running).
struct SurfaceCurve {
    const CDomeShape* shape;
    bool alongRow;
    double fixed;  // the row's v or the column's u

    Point3 At(double t) const;
};

// Whether the curve jumps somewhere between a and b, an eighth of the span
// or more inside it: the gap across a span round the jump does not shrink
// as the span does.
bool StepsWithin(const SurfaceCurve& curve, double a, double b);

// Whether the curve turns by more than kCuspDegrees at one point between a
// and b, an eighth of the span or more inside it: the turn across a span
// round the crease does not shrink as the span does.
bool CreasesWithin(const SurfaceCurve& curve, double a, double b);

// The cause of the folds of the face grid's cells.
class FoldCauses {
public:
    FoldCauses(const CDomeShape& shape, const NodeGrid& grid) : m_shape(shape), m_grid(grid) {}

    // The cell between columns i and i + 1 and rows j and j + 1 (column
    // `columns` is column 0 a turn on), with its corners' unit normals:
    // near the apex in the top tenth of the rows; else a jump, a cusp or
    // the curvature, as the surface is within the reach of those normals.
    FoldCause Of(std::uint32_t i, std::uint32_t j, const std::array<const Point3*, 4>& normals) const;

private:
    CDomeShape m_shape;
    NodeGrid m_grid;
};

}  // namespace cupolith
