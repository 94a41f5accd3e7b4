/*
 * Gives grid nodes their vertex numbers and hands each new vertex to the visitor, on one running
 * counter that Begin sets. Write fills the current column's numbers, which Shift must move to the
 * previous column before the next is written. Past column 0 a merged pole's nodes reuse column 0's
 * number, and unwritable nodes get kNoVertex; neither advances the counter.
 */
#include "mesh/node_walk/column_vertices.h"

#include <utility>

namespace cupolith::node_walk {

namespace {

bool MergedAt(const WalkStart& start, std::uint32_t c, std::uint32_t j) {
    const Pole* pole = start.poles.At(j);
    return c > 0 && pole && pole->merged;
}

}  // namespace

// Must choose as Write does, row by row, or cells closing on the next piece would name the wrong
// vertices. With two rows, row 0 merged, the others writable and next at 10, column 3 gets
// firstIndex[0], 10 and 11, and next ends at 12.
void NumberColumn(std::uint32_t c, const std::vector<Point3>& nodes, const WalkStart& start, NodeRule writable,
                  std::vector<std::uint64_t>& index, std::uint64_t& next) {
    const std::uint32_t rows = start.poles.rows;
    for (std::uint32_t j = 0; j <= rows; ++j) {
        if (MergedAt(start, c, j))
            index[j] = start.firstIndex[j];
        else
            index[j] = writable(nodes[j]) ? next++ : kNoVertex;
    }
}

ColumnVertices::ColumnVertices(const NodeGrid& grid, NodeRule writable)
    : m_columns(grid.columns),
      m_rows(grid.rows),
      m_writable(writable),
      m_previous(std::size_t{grid.rows} + 1),
      m_current(std::size_t{grid.rows} + 1) {}

void ColumnVertices::Begin(const WalkStart& start, MeshVisitor& visitor, std::uint64_t firstVertex) {
    m_start = &start;
    m_visitor = &visitor;
    m_first = firstVertex;
    m_next = firstVertex;
    m_nodesLeftOut = 0;
}

void ColumnVertices::Write(std::uint32_t c, const std::vector<Point3>& nodes, NodeNormals& normals) {
    normals.BeginColumn(c);
    // Locals, which no visitor can reach, need no reloading after its calls.
    const WalkStart& start = *m_start;
    const Point3* position = nodes.data();
    std::uint64_t* index = m_current.data();
    for (std::uint32_t j = 0; j <= m_rows; ++j) {
        // A merged pole that cannot be written passes on kNoVertex here without being counted
        // again.
        if (MergedAt(start, c, j)) {
            index[j] = start.firstIndex[j];
            continue;
        }
        if (!m_writable(position[j])) {
            index[j] = kNoVertex;
            ++m_nodesLeftOut;
            continue;
        }
        index[j] = Emit(c, j, position[j], normals.Normal(c, j, start));
    }
}

void ColumnVertices::WriteSeamCopy(NodeNormals& normals) {
    for (std::uint32_t j = 0; j <= m_rows; ++j) {
        if (m_start->firstIndex[j] == kNoVertex) {
            m_current[j] = kNoVertex;
            ++m_nodesLeftOut;
            continue;
        }
        // Position and normal are column 0's; only the column given to the visitor differs.
        m_current[j] = Emit(m_columns, j, m_start->firstPosition[j], normals.Normal(0, j, *m_start));
    }
}

void ColumnVertices::NumberAhead(std::uint32_t c, const std::vector<Point3>& nodes) {
    // Numbering on a copy keeps the next piece's vertices out of counts().
    std::uint64_t next = m_next;
    NumberColumn(c, nodes, *m_start, m_writable, m_current, next);
}

void ColumnVertices::Shift() { std::swap(m_previous, m_current); }

MeshCounts ColumnVertices::counts() const {
    MeshCounts counts;
    counts.vertices = m_next - m_first;
    counts.nodesLeftOut = m_nodesLeftOut;
    return counts;
}

std::uint64_t ColumnVertices::Emit(std::uint32_t column, std::uint32_t row, const Point3& position,
                                   const Point3& normal) {
    const std::uint64_t index = m_next++;
    m_visitor->Vertex(MeshVertex{index, column, row, position, normal});
    return index;
}

}  // namespace cupolith::node_walk
