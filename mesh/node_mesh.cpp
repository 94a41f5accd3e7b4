#include "mesh/node_mesh.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "mesh/node_walk/mesh_walk.h"
#include "text/chunk_writer.h"

namespace cupolith {

MeshCounts WalkNodeMesh(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, const MeshParts& parts,
                        MeshVisitor& visitor, OrderedSink& sink) {
    node_walk::MeshWalk walk(shape, grid, sharing, parts);
    const node_walk::WalkStart start = walk.FindStart(node_walk::SeamNormals::AcrossSeam);
    return walk.Walk(start, 0, grid.columns, 0, visitor, node_walk::WalkTally{&sink, nullptr});
}

namespace {

// One thread's walker of pieces, and its visitor.
class PieceFormatter : public CellFormatter {
public:
    PieceFormatter(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, const MeshParts& parts,
                   const node_walk::RowTables& tables, NodeRule writable, const node_walk::WalkStart& start,
                   std::unique_ptr<PieceVisitor> visitor, std::vector<std::uint64_t>& firstVertex,
                   std::uint64_t columnsPerPiece, bool counting)
        : m_walk(shape, grid, sharing, parts, &tables, writable),
          m_start(start),
          m_visitor(std::move(visitor)),
          m_firstVertex(firstVertex),
          m_columnsPerPiece(columnsPerPiece),
          m_counting(counting) {}

    void Format(TextChunk& out, std::uint64_t first, std::uint64_t count) override {
        const std::uint64_t piece = first / m_columnsPerPiece;
        m_visitor->BeginPiece(piece, out);
        // While counting, a piece numbers its vertices from 0 and keeps its
        // count in its own entry, which only this thread touches.
        const std::uint64_t firstVertex = m_counting ? 0 : m_firstVertex[piece];
        const MeshCounts counts =
            m_walk.Walk(m_start, static_cast<std::uint32_t>(first), static_cast<std::uint32_t>(first + count),
                        firstVertex, *m_visitor, node_walk::WalkTally{nullptr, &out});
        if (m_counting) m_firstVertex[piece] = counts.vertices;
    }

private:
    node_walk::MeshWalk m_walk;
    const node_walk::WalkStart& m_start;
    std::unique_ptr<PieceVisitor> m_visitor;
    std::vector<std::uint64_t>& m_firstVertex;
    std::uint64_t m_columnsPerPiece;
    bool m_counting;
};

}  // namespace

MeshPieces::MeshPieces(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, bool normals,
                       std::size_t bytesPerNode, unsigned threads, unsigned walks, NodeRule writable)
    : m_shape(shape),
      m_grid(grid),
      m_sharing(sharing),
      m_normals(normals),
      m_writable(writable),
      m_plan(PlanChunks(grid.columns, (std::size_t{grid.rows} + 1) * bytesPerNode, threads)),
      m_tables(std::make_unique<node_walk::RowTables>(shape, grid, normals)),
      m_walks(std::max(walks, 1u)) {
    MeshParts parts;
    parts.normals = normals;
    m_start = std::make_unique<node_walk::WalkStart>(
        node_walk::MeshWalk(shape, grid, sharing, parts, m_tables.get(), writable)
            .FindStart(node_walk::SeamNormals::AcrossSeam));
    const std::uint64_t pieces =
        grid.columns / m_plan.cellsPerChunk + (grid.columns % m_plan.cellsPerChunk != 0 ? 1 : 0);
    m_firstVertex.assign(pieces, 0);
}

MeshPieces::~MeshPieces() = default;

std::uint64_t MeshPieces::CellsUpTo(unsigned walk, std::uint64_t columns) const {
    // Walk w of W counts (w T + done) / W of the grid's T cells: the counts
    // rise with every piece and add up to T over the walks.
    const unsigned __int128 perColumn = std::max<std::uint32_t>(m_grid.rows, 1);
    const unsigned __int128 total = perColumn * m_grid.columns;
    return static_cast<std::uint64_t>((walk * total + columns * perColumn) / m_walks);
}

void MeshPieces::Walk(OrderedSink& sink, const MeshParts& parts, std::size_t bytesPerNode, const PieceVisitors& make) {
    ChunkPlan plan = m_plan;
    plan.bytesPerCell = (std::size_t{m_grid.rows} + 1) * bytesPerNode;
    const unsigned walk = m_walksDone++;
    if (walk < m_walks)
        plan.cellsOf = [this, walk](std::uint64_t first, std::uint64_t count) {
            return CellsUpTo(walk, first + count) - CellsUpTo(walk, first);
        };
    else
        plan.countCells = false;
    MeshParts own = parts;
    own.normals = parts.normals && m_normals;
    const bool counting = !m_counted;
    WriteChunks(sink, plan, [&] {
        return std::make_unique<PieceFormatter>(m_shape, m_grid, m_sharing, own, *m_tables, m_writable, *m_start,
                                                make(), m_firstVertex, m_plan.cellsPerChunk, counting);
    });
    if (!counting) return;
    std::uint64_t before = 0;
    for (std::uint64_t& first : m_firstVertex) before += std::exchange(first, before);
    m_vertices = before;
    m_counted = true;
}

void MeshPieces::SkipWalk(OrderedSink& sink) {
    const unsigned walk = m_walksDone++;
    if (walk < m_walks) sink.CellsDone(CellsUpTo(walk, m_grid.columns) - CellsUpTo(walk, 0));
}

namespace {

MeshParts VerticesOnly(bool normals) {
    MeshParts parts;
    parts.triangles = false;
    parts.normals = normals;
    return parts;
}

}  // namespace

NodeColumns::NodeColumns(const CDomeShape& shape, const NodeGrid& grid, bool normals)
    : m_shape(shape),
      m_grid(grid),
      m_parts(VerticesOnly(normals)),
      m_tables(std::make_unique<node_walk::RowTables>(shape, grid, normals)) {
    m_start = std::make_unique<node_walk::WalkStart>(
        node_walk::MeshWalk(shape, grid, VertexSharing::Nodes, m_parts, m_tables.get())
            .FindStart(node_walk::SeamNormals::UnionStencil));
}

NodeColumns::~NodeColumns() = default;

void NodeColumns::Walk(std::uint32_t first, std::uint32_t end, std::uint64_t firstVertex, MeshVisitor& visitor) const {
    node_walk::MeshWalk walk(m_shape, m_grid, VertexSharing::Nodes, m_parts, m_tables.get());
    walk.Walk(*m_start, first, end, firstVertex, visitor, node_walk::WalkTally{});
}

bool IsDegenerate(const Point3& a, const Point3& b, const Point3& c) {
    const Point3 n = Cross(Minus(a, b), Minus(c, b));
    return n.x == 0 && n.y == 0 && n.z == 0;
}

double TextureU(std::uint32_t column, std::uint32_t columns) {
    return 1.0 - static_cast<double>(column) / static_cast<double>(columns);
}

double TextureV(std::uint32_t row, std::uint32_t rows) {
    return rows == 0 ? 1.0 : 1.0 - static_cast<double>(row) / static_cast<double>(rows);
}

}  // namespace cupolith
