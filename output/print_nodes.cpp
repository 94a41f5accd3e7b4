#include "output/print_nodes.h"

#include <cmath>
#include <limits>

namespace cupolith {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr PrintNode kMissing{{kNaN, kNaN, kNaN}, {0, 0, 0}, kNoVertex};

// Gathers the node mesh's vertices, which come column by column, into whole
// columns. A row merged into one vertex (the top, or a rim that closes)
// has its vertex in column 0 alone: the later columns take column 0's. A
// node that is missing otherwise is one that is not writable.
class ColumnGatherer : public MeshVisitor {
public:
    ColumnGatherer(std::uint32_t columns, std::uint32_t rows, const ColumnVisit& visit)
        : m_columns(columns), m_visit(visit), m_column(std::size_t{rows} + 1, kMissing), m_first(m_column) {}

    void Vertex(const MeshVertex& v) override {
        while (v.column > m_current) Flush();
        m_column[v.row] = PrintNode{v.position, v.normal, v.index};
    }

    void Finish() {
        while (m_current < m_columns) Flush();
    }

private:
    void Flush() {
        const std::size_t last = m_column.size() - 1;
        if (m_current == 0) {
            m_first = m_column;
        } else {
            // The top and the rim are the rows the node mesh may merge.
            for (std::size_t j : {std::size_t{0}, last})
                if (m_column[j].id == kNoVertex && m_first[j].id != kNoVertex) m_column[j] = m_first[j];
        }
        m_visit(m_current, m_column);
        m_column.assign(m_column.size(), kMissing);
        ++m_current;
    }

    std::uint32_t m_columns;
    const ColumnVisit& m_visit;
    std::vector<PrintNode> m_column;
    std::vector<PrintNode> m_first;
    std::uint32_t m_current = 0;
};

}  // namespace

void NodeMeshSource::Walk(bool normals, const ColumnVisit& visit) {
    if (m_grid.columns == 0) return;
    MeshParts parts;
    parts.triangles = false;
    parts.normals = normals;
    ColumnGatherer gatherer(m_grid.columns, m_grid.rows, visit);
    WalkNodeMesh(m_shape, m_grid, VertexSharing::Nodes, parts, gatherer, m_sink);
    gatherer.Finish();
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
