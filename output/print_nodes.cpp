#include "output/print_nodes.h"

#include <algorithm>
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

std::uint32_t ColumnsPerChunk(std::uint32_t rows, std::uint32_t cells) {
    return std::max<std::uint32_t>(1, cells / std::max<std::uint32_t>(rows, 1));
}

void WalkColumnChunks(PrintNodeSource& source, bool normals, std::uint32_t cellsPerChunk, const ChunkVisit& visit) {
    const std::uint32_t columns = source.columns();
    const std::uint32_t rows = source.rows();
    const std::uint32_t perChunk = ColumnsPerChunk(rows, cellsPerChunk);
    std::shared_ptr<std::vector<PrintNode>> zero;
    std::shared_ptr<ColumnChunk> chunk;
    std::vector<PrintNode> previous;
    std::uint32_t index = 0;
    source.Walk(normals, [&](std::uint32_t i, NodeColumn nodes) {
        if (i == 0) zero = std::make_shared<std::vector<PrintNode>>(nodes.begin(), nodes.end());
        if (!chunk) {
            chunk = std::make_shared<ColumnChunk>();
            chunk->index = index++;
            chunk->first = i;
            chunk->count = 0;
            chunk->columns = columns;
            chunk->rows = rows;
            chunk->zero = zero;
            chunk->nodes.reserve((std::size_t{std::min(perChunk, columns - i)} + (i > 0)) * nodes.size());
            if (i > 0) chunk->nodes.insert(chunk->nodes.end(), previous.begin(), previous.end());
        }
        chunk->nodes.insert(chunk->nodes.end(), nodes.begin(), nodes.end());
        ++chunk->count;
        if (chunk->count == perChunk || chunk->Last()) {
            // The last column stays, for the next chunk's cells before it.
            const NodeColumn last = chunk->Column(i);
            previous.assign(last.begin(), last.end());
            visit(std::move(chunk));
            chunk.reset();
        }
    });
}

}  // namespace cupolith
