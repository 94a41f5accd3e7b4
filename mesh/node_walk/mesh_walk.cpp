#include "mesh/node_walk/mesh_walk.h"

namespace cupolith::node_walk {

MeshWalk::MeshWalk(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, const MeshParts& parts,
                   const RowTables* tables, NodeRule writable)
    : m_grid(grid),
      m_sharing(sharing),
      m_parts(parts),
      m_writable(writable),
      m_nodes(shape, grid, tables ? &tables->corners : nullptr, parts.triangles ? parts.judge : nullptr),
      m_normals(shape, grid, tables ? &tables->stencil : nullptr, parts.normals),
      m_vertices(grid, writable),
      m_cells(grid.rows, parts) {}

WalkStart MeshWalk::FindStart(SeamNormals seam) {
    WalkStart start;
    start.poles = FindPoles(m_nodes.sampler(), m_grid, m_writable, m_sharing);
    const std::size_t nodes = std::size_t{m_grid.rows} + 1;
    start.firstPosition.resize(nodes);
    start.firstIndex.resize(nodes);
    m_nodes.Evaluate(0, start.firstPosition);
    std::uint64_t next = 0;
    NumberColumn(0, start.firstPosition, start, m_writable, start.firstIndex, next);
    if (m_parts.normals) m_normals.FindSeamNormals(seam, start);
    return start;
}

MeshCounts MeshWalk::Walk(const WalkStart& start, std::uint32_t first, std::uint32_t end, std::uint64_t firstVertex,
                          MeshVisitor& visitor, WalkTally tally) {
    m_vertices.Begin(start, visitor, firstVertex);
    m_cells.Begin(start.poles, visitor, tally);
    // A piece without triangles or lines needs no column past its own;
    // the whole grid walks its cells for the progress.
    const bool cells = m_parts.triangles || m_parts.lines || tally.sink;
    m_nodes.Load(first);
    for (std::uint32_t c = first; c < end; ++c) {
        m_vertices.Write(c, m_nodes.current(), m_normals);
        if (c > first && cells)
            m_cells.Cells(c - 1, m_nodes.Previous(m_vertices.previous()), m_nodes.Current(m_vertices.current()));
        m_vertices.Shift();
        if (c + 1 < end) {
            m_nodes.Shift();
            m_nodes.Load(c + 1);
        }
    }
    if (end < m_grid.columns) {
        if (cells) CloseOnNextPiece(end);
    } else {
        CloseOnSeam(start, cells);
    }
    return m_vertices.counts();
}

// The cells from the piece's last column to the next piece's first, whose
// vertices are numbered as that piece numbers them.
void MeshWalk::CloseOnNextPiece(std::uint32_t end) {
    m_nodes.Shift();
    m_nodes.Load(end);
    m_vertices.NumberAhead(end, m_nodes.current());
    m_cells.Cells(end - 1, m_nodes.Previous(m_vertices.previous()), m_nodes.Current(m_vertices.current()));
}

// The seam: the last cells close on column 0, or on its copy. Its meridian
// is column 0's, drawn with column 0's cells.
void MeshWalk::CloseOnSeam(const WalkStart& start, bool cells) {
    const bool copy = m_sharing == VertexSharing::TextureNodes;
    if (copy) m_vertices.WriteSeamCopy(m_normals);
    if (!cells) return;
    m_nodes.Shift();
    const CellColumn seam = m_nodes.Seam(start.firstPosition, copy ? m_vertices.current() : start.firstIndex);
    m_cells.Cells(m_grid.columns - 1, m_nodes.Previous(m_vertices.previous()), seam);
}

}  // namespace cupolith::node_walk
