#include "mesh/node_walk/cell_walk.h"

namespace cupolith::node_walk {

void CellWalk::Begin(const Poles& poles, MeshVisitor& visitor, WalkTally tally) {
    m_poles = &poles;
    m_visitor = &visitor;
    m_tally = tally;
}

// The helpers of Cells, called for every cell and inline for that.

// Whether the cells of row j touch a row whose nodes are one point (the
// apex, a rim that closes): their diagonals then run from that point along
// a meridian, which is drawn already, and are left out so that each edge
// is drawn once.
inline bool CellWalk::MeetsOnePointRow(std::uint32_t j) const {
    const Pole* above = m_poles->At(j);
    const Pole* below = m_poles->At(j + 1);
    return (above && above->onePoint) || (below && below->onePoint);
}

inline void CellWalk::Line(std::uint64_t a, std::uint64_t b, const Point3& pa, const Point3& pb) {
    if (a == kNoVertex || b == kNoVertex) {
        LeaveOut();
        return;
    }
    if (ApartInSomeCoordinate(pa, pb)) m_visitor->Line(a, b);
}

inline void CellWalk::Triangle(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c) {
    if (a.vertex == kNoVertex || b.vertex == kNoVertex || c.vertex == kNoVertex) {
        LeaveOut();
        return;
    }
    m_visitor->Triangle(MeshTriangle{{a, b, c}});
}

inline void CellWalk::LeaveOut() {
    if (!m_parts.countInSink) return;
    if (m_tally.sink) m_tally.sink->LeaveOut();
    if (m_tally.chunk) m_tally.chunk->LeaveOut();
}

void CellWalk::Cells(std::uint32_t i, CellColumn left, CellColumn right) {
    for (std::uint32_t j = 0; j <= m_rows; ++j) {
        const bool cell = j < m_rows;
        if (m_parts.lines) {
            const bool diagonals = cell && !MeetsOnePointRow(j);
            Line(left.index[j], right.index[j], left.position[j], right.position[j]);
            if (diagonals && m_parts.mainDiagonals)
                Line(left.index[j], right.index[j + 1], left.position[j], right.position[j + 1]);
            if (cell) Line(left.index[j], left.index[j + 1], left.position[j], left.position[j + 1]);
            if (diagonals && m_parts.secondaryDiagonals)
                Line(right.index[j], left.index[j + 1], right.position[j], left.position[j + 1]);
        }
        if (!cell) continue;
        if (m_parts.triangles) {
            const MeshCorner c0{left.index[j], i, j, &left.position[j], &left.judged[j]};
            const MeshCorner c1{right.index[j], i + 1, j, &right.position[j], &right.judged[j]};
            const MeshCorner c2{right.index[j + 1], i + 1, j + 1, &right.position[j + 1], &right.judged[j + 1]};
            const MeshCorner c3{left.index[j + 1], i, j + 1, &left.position[j + 1], &left.judged[j + 1]};
            Triangle(c0, c1, c2);
            Triangle(c2, c3, c0);
        }
        if (m_tally.sink && m_parts.countInSink) m_tally.sink->CellDone();
    }
    CountColumn();
}

// A walk of the whole grid tells the sink of each column: its cells, or
// only that it is still writing when another walk counts them.
void CellWalk::CountColumn() {
    if (!m_tally.sink) return;  // the chunk writer counts a piece's cells
    if (!m_parts.countInSink)
        m_tally.sink->StillWriting();
    else if (m_rows == 0)
        m_tally.sink->CellDone();  // a column without rows counts as one
}

}  // namespace cupolith::node_walk
