#include "mesh/node_walk/node_normals.h"

#include <cmath>

#include "mesh/smooth_mesh.h"

namespace cupolith::node_walk {

namespace {

// Below this share of the edges' own size the products cancel out: what is
// left is rounding, not a direction.
constexpr double kNoDirection = 1e-9;

bool HasDirection(const Point3& sum, double scale) {
    const double length = Length(sum);
    return std::isfinite(length) && std::isfinite(scale) && scale > 0 && length > kNoDirection * scale;
}

Point3 Normalised(const Point3& p) {
    const double length = Length(p);
    return {p.x / length, p.y / length, p.z / length};
}

GridSampler StencilSampler(const CDomeShape& shape, const NodeGrid& grid, const RowTable* stencil, bool normals) {
    if (stencil) return GridSampler(shape, *stencil, grid.du, RowStepOf(grid), SampleSet::Stencil);
    return GridSampler(shape, normals ? grid.rows : 0, grid.du, RowStepOf(grid), SampleSet::Stencil);
}

}  // namespace

NodeNormals::NodeNormals(const CDomeShape& shape, const NodeGrid& grid, const RowTable* stencil, bool normals)
    : m_columns(grid.columns),
      m_rows(grid.rows),
      m_normals(normals),
      m_stencil(StencilSampler(shape, grid, stencil, normals)) {}

// Across the seam, each column takes its neighbour on the other side from
// the other column, placed as that column's own stencil places its nodes.
// A grid of one column has no other: it keeps the stencil's points a turn
// away.
void NodeNormals::FindSeamNormals(SeamNormals seam, WalkStart& start) {
    if (m_rows == 0) {
        start.firstNormal.assign(1, Point3{0, 0, 1});
        return;
    }
    std::vector<NodeStar> first = StarsOfColumn(0);
    if (seam == SeamNormals::AcrossSeam && m_columns > 1) {
        std::vector<NodeStar> last = StarsOfColumn(m_columns - 1);
        for (std::uint32_t j = 0; j <= m_rows; ++j) {
            first[j].previousColumn = last[j].here;
            last[j].nextColumn = first[j].here;
        }
        start.lastNormal = NormalsOf(last, start.poles);
    }
    start.firstNormal = NormalsOf(first, start.poles);
}

std::vector<NodeNormals::NodeStar> NodeNormals::StarsOfColumn(std::uint32_t c) {
    m_stencil.BeginColumn(c);
    std::vector<NodeStar> stars;
    stars.reserve(std::size_t{m_rows} + 1);
    for (std::uint32_t j = 0; j <= m_rows; ++j) stars.push_back(StarAt(j));
    return stars;
}

std::vector<Point3> NodeNormals::NormalsOf(const std::vector<NodeStar>& stars, const Poles& poles) const {
    std::vector<Point3> normals;
    normals.reserve(stars.size());
    for (std::uint32_t j = 0; j <= m_rows; ++j) normals.push_back(NormalOf(j, stars[j], poles));
    return normals;
}

// The union's own estimate where it gives a direction, so that it has the
// union's bits. Else the products of the neighbours inside the grid alone;
// else the fan of a pole; else the vertical axis.
Point3 NodeNormals::NormalOf(std::uint32_t j, const NodeStar& star, const Poles& poles) const {
    const Point3& here = star.here;
    const Point3& previousRow = star.previousRow;
    const Point3& previousColumn = star.previousColumn;
    const Point3& nextColumn = star.nextColumn;
    const Point3& nextRow = star.nextRow;
    if (IsFinite(previousRow) && IsFinite(nextRow) && IsFinite(previousColumn) && IsFinite(nextColumn)) {
        const Point3 sum = StencilNormal(here, previousRow, previousColumn, nextColumn, nextRow);
        const double scale = (Length(Minus(here, previousRow)) + Length(Minus(here, nextRow))) *
                             (Length(Minus(here, previousColumn)) + Length(Minus(here, nextColumn)));
        if (HasDirection(sum, scale)) return Normalised(sum);
    }
    const Point3* up = j > 0 && IsFinite(previousRow) ? &previousRow : nullptr;
    const Point3* down = j < m_rows && IsFinite(nextRow) ? &nextRow : nullptr;
    const Point3* back = IsFinite(previousColumn) ? &previousColumn : nullptr;
    const Point3* ahead = IsFinite(nextColumn) ? &nextColumn : nullptr;
    const Point3* pairs[4][2] = {{up, back}, {ahead, up}, {down, ahead}, {back, down}};
    Point3 sum{0, 0, 0};
    double scale = 0;
    for (const auto& pair : pairs) {
        if (!pair[0] || !pair[1]) continue;
        const Point3 a = Minus(here, *pair[0]);
        const Point3 b = Minus(here, *pair[1]);
        sum = Plus(sum, Cross(a, b));
        scale += Length(a) * Length(b);
    }
    if (HasDirection(sum, scale)) return Normalised(sum);
    if (const Pole* pole = poles.At(j); pole && pole->hasNormal) return Normalised(pole->normal);
    return {0, 0, 1};
}

}  // namespace cupolith::node_walk
