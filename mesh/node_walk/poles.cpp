/*
 * Makes one pass over the columns, testing whether the top row and the rim each stay on column 0's
 * point while summing the cross products of the cells around them, then keeps a fan only for a row
 * that passed.
 */
#include "mesh/node_walk/poles.h"

namespace cupolith::node_walk {

namespace {

// Exact, without tolerance: a NaN coordinate equals nothing, so such a row is no pole.
bool SamePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// A fan that cancels to zero or is not finite gives no normal, and NormalOf then falls back to the
// vertical axis.
Pole PoleOf(bool merge, const Point3& fan) { return Pole{merge, fan, Length(fan) > 0 && IsFinite(fan), true}; }

}  // namespace

Poles FindPoles(GridSampler& corners, const NodeGrid& grid, NodeRule writable, VertexSharing sharing) {
    Poles poles;
    poles.rows = grid.rows;
    const std::uint32_t rows = grid.rows;
    // Without rows, `rows - 1` below would wrap round.
    if (rows == 0) return poles;
    Point3 apex{}, rim{}, previousTop{}, previousRim{};
    Point3 topFan{0, 0, 0}, rimFan{0, 0, 0};
    bool topSame = true, rimSame = true;
    for (std::uint32_t c = 0; c <= grid.columns; ++c) {
        corners.BeginColumn(c);
        const Point3 top = corners.Node(0);
        const Point3 bottom = corners.Node(rows);
        const Point3 belowTop = corners.Node(1);
        const Point3 aboveRim = corners.Node(rows - 1);
        if (c == 0) {
            apex = top;
            rim = bottom;
        } else {
            // The fans, turned as the union's normals turn.
            topFan = Plus(topFan, Cross(Minus(apex, previousTop), Minus(apex, belowTop)));
            // Operands in the opposite order to the top's, as the neighbouring row lies on the
            // other side.
            rimFan = Plus(rimFan, Cross(Minus(rim, aboveRim), Minus(rim, previousRim)));
        }
        // The column at the full turn only closes the fans: with 4 columns, c = 4 adds the fourth
        // cell but is not compared.
        if (c < grid.columns) {
            topSame = topSame && writable(top) && SamePoint(top, apex);
            rimSame = rimSame && writable(bottom) && SamePoint(bottom, rim);
        }
        previousTop = belowTop;
        previousRim = aboveRim;
    }
    const bool merge = sharing == VertexSharing::Nodes;
    // A row that failed keeps the default Pole, its fan dropped.
    if (topSame) poles.top = PoleOf(merge, topFan);
    if (rimSame) poles.rim = PoleOf(merge, rimFan);
    return poles;
}

}  // namespace cupolith::node_walk
