#include "output/print_nodes.h"

#include "geometry/point_math.h"

namespace cupolith {

void GridNodeSource::Walk(bool normals, const ColumnVisit& visit) {
    m_column.assign(std::size_t{m_grid.rows} + 1, PrintNode{});
    if (m_grid.columns == 0) return;
    if (normals)
        WalkWithNormals(visit);
    else
        WalkPositions(visit);
}

// One surface evaluation a node: no neighbours are needed without normals.
void GridNodeSource::WalkPositions(const ColumnVisit& visit) {
    Point3 apex{};
    ColumnRows rows;
    for (std::uint32_t i = 0; i < m_grid.columns; ++i) {
        rows.Start(m_shape, i, m_grid);
        for (std::uint32_t j = 0; j <= m_grid.rows; ++j) {
            if (j > 0) rows.MoveTo(j);
            m_column[j].position = *rows.Row(0);
        }
        if (i == 0) apex = m_column[0].position;
        m_column[0].position = apex;
        visit(i, m_column);
    }
}

void GridNodeSource::WalkWithNormals(const ColumnVisit& visit) {
    PrintNode apex{};
    NodeWalk(m_shape, m_grid).Walk([&](const NodeView& node) {
        if (node.i == m_grid.columns) return;  // the seam's second copy
        PrintNode& here = m_column[node.j];
        here.position = *node.here;
        here.normal = IsFinite(here.position) ? NodeNormal(node) : Point3{0, 0, 0};
        if (node.j == 0 && node.i == 0) apex = here;
        if (node.j == 0) here = apex;
        if (node.j == m_grid.rows) visit(node.i, m_column);
    });
}

void WalkColumnPairs(PrintNodeSource& source, bool normals, const ColumnVisit& column, const ColumnPairVisit& pair) {
    std::vector<PrintNode> first;
    std::vector<PrintNode> previous;
    std::uint32_t last = 0;
    source.Walk(normals, [&](std::uint32_t i, NodeColumn nodes) {
        column(i, nodes);
        if (i == 0)
            first.assign(nodes.begin(), nodes.end());
        else
            pair(i - 1, previous, nodes);
        previous.assign(nodes.begin(), nodes.end());
        last = i;
    });
    if (!first.empty()) pair(last, previous, first);
}

}  // namespace cupolith
