/*
 * Walks a dome's grid of nodes holding just three rows of each column in use, and turns a node's
 * neighbourhood into a normal and triangles. Three neighbouring columns, plus a fourth at the
 * seam, roll down in step, and a view is pointers into their slots. The next move overwrites those
 * slots, so a view serves only until then. A column must be started before it is moved, and its
 * rows taken one by one.
 */
#include "output/node_walk.h"

#include <cmath>

#include "geometry/point_math.h"

namespace cupolith {

// Zero times an infinite step would be NaN, hence the test for j == 0.
double RowPosition(std::uint32_t j, double dv) { return j == 0 ? 0.0 : static_cast<double>(j) * dv; }
double ColumnPosition(std::uint32_t i, double du) { return i == 0 ? 0.0 : static_cast<double>(i) * du; }

void ColumnRows::Start(const CDomeShape& shape, std::uint32_t column, const NodeGrid& grid) {
    m_shape = &shape;
    m_column = column;
    m_rows = grid.rows;
    m_u = ColumnPosition(column, grid.du);
    m_dv = grid.dv;
    m_has[0] = false;
    Evaluate(0, 1);
    m_has[2] = false;
    if (m_rows >= 1) Evaluate(1, 2);
}

// Shifts the window by one slot, so a step costs at most one new evaluation. Slot 1 must be copied
// out before slot 2 overwrites it. j is not compared with the previous row: skipping one would
// leave wrong neighbours.
void ColumnRows::MoveTo(std::uint32_t j) {
    m_point[0] = m_point[1];
    m_has[0] = m_has[1];
    m_point[1] = m_point[2];
    m_has[1] = m_has[2];
    m_has[2] = false;
    if (j < m_rows) Evaluate(j + 1, 2);
}

void ColumnRows::Evaluate(std::uint32_t j, int slot) {
    m_shape->GetPoint(m_u, RowPosition(j, m_dv), m_point[slot]);
    m_has[slot] = true;
}

void NodeWalk::StartColumn(std::uint32_t i) {
    const std::uint32_t n = m_grid.columns;
    m_atSeam = i == n;
    const std::uint32_t centre = m_atSeam ? 0 : i;
    // With n = 8, column 0 has 7 and 1 beside it, and i = 8 takes the same three. With n = 0, n -
    // 1 would wrap.
    m_previous.Start(m_shape, centre == 0 ? n - 1 : centre - 1, m_grid);
    m_centre.Start(m_shape, centre, m_grid);
    m_next.Start(m_shape, centre + 1, m_grid);
    if (m_atSeam) m_seam.Start(m_shape, n, m_grid);
}

void NodeWalk::MoveTo(std::uint32_t j) {
    m_previous.MoveTo(j);
    m_centre.MoveTo(j);
    m_next.MoveTo(j);
    if (m_atSeam) m_seam.MoveTo(j);
}

NodeView NodeWalk::View(std::uint32_t i, std::uint32_t j) const {
    NodeView view{};
    view.i = i;
    view.j = j;
    const ColumnRows* columns[3] = {&m_previous, &m_centre, &m_next};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) view.around[c][r] = columns[c]->Row(r - 1);
    // The seam's node keeps its own position, at n du, while `around` holds column 0's; right and
    // rightDown stay null.
    if (m_atSeam) {
        view.here = m_seam.Row(0);
        view.down = m_seam.Row(1);
    } else {
        view.here = m_centre.Row(0);
        view.down = m_centre.Row(1);
        view.right = m_next.Row(0);
        view.rightDown = m_next.Row(1);
    }
    return view;
}

namespace {

bool Usable(const Point3* p) { return p != nullptr && IsFinite(*p); }

// Below this share of the edges' own size the products cancel out: what is
// left is rounding, not a direction.
constexpr double kNoDirection = 1e-9;

// The vertical axis at a pole, turned the way the faces next to it face:
// the edge towards the next row across the tangent along that row.
Point3 PoleAxis(const NodeView& node) {
    const Point3& here = *node.around[1][1];
    // With neither row usable this stays zero, and the axis points up.
    Point3 facing{0, 0, 0};
    if (Usable(node.around[1][2]) && Usable(node.around[0][2]) && Usable(node.around[2][2]))
        facing = Cross(Minus(*node.around[1][2], here), Minus(*node.around[2][2], *node.around[0][2]));
    else if (Usable(node.around[1][0]) && Usable(node.around[0][0]) && Usable(node.around[2][0]))
        facing = Cross(Minus(here, *node.around[1][0]), Minus(*node.around[2][0], *node.around[0][0]));
    return {0, 0, facing.z < 0 ? -1.0 : 1.0};
}

}  // namespace

Point3 NodeNormal(const NodeView& node) {
    const Point3& here = *node.around[1][1];
    const Point3* previousRow = node.around[1][0];
    const Point3* nextRow = node.around[1][2];
    const Point3* previousColumn = node.around[0][1];
    const Point3* nextColumn = node.around[2][1];
    // The union's four products, each (here - q) x (here - r).
    const Point3* pairs[4][2] = {
        {previousRow, previousColumn}, {nextColumn, previousRow}, {nextRow, nextColumn}, {previousColumn, nextRow}};
    Point3 sum{0, 0, 0};
    double scale = 0;
    for (const auto& pair : pairs) {
        // In row 0 the first two pairs drop out, on the last row the other two.
        if (!Usable(pair[0]) || !Usable(pair[1])) continue;
        const Point3 a = Minus(here, *pair[0]);
        const Point3 b = Minus(here, *pair[1]);
        // With straight edges u along the row and v down the column, each pair gives v x u;
        // swapping a pair's members would subtract its share.
        const Point3 product = Cross(a, b);
        sum = {sum.x + product.x, sum.y + product.y, sum.z + product.z};
        scale += Length(a) * Length(b);
    }
    const double length = Length(sum);
    // Four pairs of unit edges make scale 4, so the sum must exceed 4e-9. No usable pair, or a
    // value that is not finite, leads to the axis.
    if (std::isfinite(length) && std::isfinite(scale) && scale > 0 && length > kNoDirection * scale)
        return {sum.x / length, sum.y / length, sum.z / length};
    return PoleAxis(node);
}

void CellTriangles(const NodeView& node, const NodeGrid& grid, bool turned, CellTriangle (&out)[2]) {
    const std::uint64_t column = std::uint64_t{grid.rows} + 1;
    const std::uint64_t first = std::uint64_t{node.i} * column + node.j;
    // With rows = 2, node (1, 0) has corners 3, 6, 7, 4: triangles 3 6 7 and 7 4 3, or turned 3 7
    // 6 and 7 3 4.
    const std::uint64_t index[4] = {first, first + column, first + column + 1, first + 1};
    const Point3* corner[4] = {node.here, node.right, node.rightDown, node.down};
    static constexpr int kUnion[2][3] = {{0, 1, 2}, {2, 3, 0}};
    static constexpr int kTurned[2][3] = {{0, 2, 1}, {2, 0, 3}};
    const auto& triangles = turned ? kTurned : kUnion;
    for (int t = 0; t < 2; ++t)
        for (int k = 0; k < 3; ++k) {
            out[t].index[k] = index[triangles[t][k]];
            out[t].corner[k] = corner[triangles[t][k]];
        }
}

bool IsDegenerate(const Point3& a, const Point3& b, const Point3& c) {
    // A NaN compares unequal to 0, so such a triangle does not count as degenerate.
    const Point3 n = Cross(Minus(a, b), Minus(c, b));
    return n.x == 0 && n.y == 0 && n.z == 0;
}

}  // namespace cupolith
