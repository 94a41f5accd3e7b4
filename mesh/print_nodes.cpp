#include "mesh/print_nodes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace cupolith {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr PrintNode kMissing{{kNaN, kNaN, kNaN}, {0, 0, 0}, kNoVertex};

// The nodes of columns [from, end), laid end to end, from the walk's
// vertices, which come column by column. A node without a vertex is one
// that is not writable, or one of a row merged into one vertex (the top, or
// a rim that closes), which has its vertex in column 0 alone: those rows of
// the later columns take `zero`'s node (Gather).
class ColumnGatherer : public MeshVisitor {
public:
    ColumnGatherer(std::uint32_t from, std::size_t height, std::vector<PrintNode>& nodes)
        : m_from(from), m_height(height), m_nodes(nodes) {}

    void Vertex(const MeshVertex& v) override {
        m_nodes[(v.column - m_from) * m_height + v.row] = PrintNode{v.position, v.normal, v.index};
    }

private:
    std::uint32_t m_from;
    std::size_t m_height;
    std::vector<PrintNode>& m_nodes;
};

// Column 0 numbers its vertices from 0, as the walk's start does; a run
// from a later column numbers them from past every number column 0 could
// use, so that no node but a merged row's has one of column 0's. The
// nodes go into `nodes`, whose room is kept; those `held` refuses are
// missing.
void Gather(const NodeColumns& columns, std::size_t height, std::uint32_t from, std::uint32_t end,
            const std::vector<PrintNode>* zero, const HeldNodes& held, std::vector<PrintNode>& nodes) {
    nodes.assign((end - from) * height, kMissing);
    ColumnGatherer gatherer(from, height, nodes);
    columns.Walk(from, end, std::uint64_t{from} * height, gatherer);
    if (zero) {
        const std::size_t last = height - 1;
        for (std::size_t at = from == 0 ? height : 0; at < nodes.size(); at += height)
            for (std::size_t j : {std::size_t{0}, last})
                if (nodes[at + j].id == kNoVertex && (*zero)[j].id != kNoVertex) nodes[at + j] = (*zero)[j];
    }
    if (held.holds)
        for (PrintNode& node : nodes)
            if (node.id != kNoVertex && !held.Holds(node.position)) node = kMissing;
}

}  // namespace

// A vertex lies within the reach of its node up to the rounding of the sum
// and the scale: a few steps of a double's last digit, far less than this.
constexpr double kRoundingRoom = 1 + 1e-12;

bool HeldNodes::Holds(const Point3& node) const {
    if (!holds) return true;
    const Point3 at = space.ToFrame(node);
    const double margin = reach * space.scale;
    for (const double coordinate : {at.x, at.y, at.z})
        if (!holds((std::fabs(coordinate) + margin) * kRoundingRoom)) return false;
    return true;
}

std::uint32_t ColumnsPerChunk(std::uint32_t rows, std::uint32_t cells) {
    return std::max<std::uint32_t>(1, cells / std::max<std::uint32_t>(rows, 1));
}

PrintNodes::PrintNodes(const CDomeShape& shape, const NodeGrid& grid, bool normals, const HeldNodes& held)
    : m_grid(grid), m_columns(shape, grid, normals), m_held(held) {
    if (grid.columns == 0) throw std::logic_error("a print grid without columns");
    auto zero = std::make_shared<std::vector<PrintNode>>();
    Gather(m_columns, Height(), 0, 1, nullptr, m_held, *zero);
    // A rim that closes to one point gives column 1 column 0's rim node:
    // found once, for the builders that hang something under the rim.
    if (grid.columns > 1) {
        std::vector<PrintNode> second;
        Gather(m_columns, Height(), 1, 2, zero.get(), m_held, second);
        const PrintNode& rim = zero->back();
        m_rimOnePoint = rim.id != kNoVertex && second.back().id == rim.id;
    }
    m_zero = std::move(zero);
}

std::shared_ptr<ColumnChunk> PrintNodes::Chunk(std::uint32_t index, std::uint32_t first, std::uint32_t count) const {
    auto chunk = std::make_shared<ColumnChunk>();
    chunk->index = index;
    chunk->first = first;
    chunk->count = count;
    chunk->columns = m_grid.columns;
    chunk->rows = m_grid.rows;
    chunk->zero = m_zero;
    chunk->rimOnePoint = m_rimOnePoint;
    return chunk;
}

void PrintNodes::Fill(ColumnChunk& chunk) const {
    const std::uint32_t from = chunk.first > 0 ? chunk.first - 1 : 0;
    Gather(m_columns, Height(), from, chunk.first + chunk.count, m_zero.get(), m_held, chunk.nodes);
}

}  // namespace cupolith
