// The cells between two neighbouring columns of the node mesh: their two
// triangles and the wire frame's lines from the left column's nodes, each
// edge once, with the elements left out where a corner has no vertex.
#pragma once

#include <cstdint>

#include "geometry/point_math.h"
#include "mesh/node_mesh.h"
#include "mesh/node_walk/poles.h"
#include "text/ordered_sink.h"
#include "text/text_chunk.h"

namespace cupolith::node_walk {

// A column's vertices, positions and positions as the format judges them
// (MeshParts::judge), a row each.
struct CellColumn {
    const std::uint64_t* index;
    const Point3* position;
    const Point3* judged;
};

// Where a walk's counts go: the sink, walking the whole grid on the
// caller's thread; the piece's chunk, walking a piece on any thread, whose
// cells the chunk writer counts.
struct WalkTally {
    OrderedSink* sink = nullptr;
    TextChunk* chunk = nullptr;
};

class CellWalk {
public:
    CellWalk(std::uint32_t rows, const MeshParts& parts) : m_rows(rows), m_parts(parts) {}

    // Before the cells of a walk: its grid's poles, its visitor and where
    // its counts go.
    void Begin(const Poles& poles, MeshVisitor& visitor, WalkTally tally);

    // The cells between column i and the next, with the wire frame's lines
    // from column i's nodes, in the union's order for each node: parallel,
    // main diagonal, meridian, secondary diagonal. The columns are copies,
    // which no visitor can reach: their pointers need no reloading after
    // each call.
    void Cells(std::uint32_t i, CellColumn left, CellColumn right);

private:
    bool MeetsOnePointRow(std::uint32_t j) const;
    void Line(std::uint64_t a, std::uint64_t b, const Point3& pa, const Point3& pb);
    void Triangle(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c);
    void LeaveOut();
    void CountColumn();

    std::uint32_t m_rows;
    MeshParts m_parts;
    // During a walk:
    const Poles* m_poles = nullptr;
    MeshVisitor* m_visitor = nullptr;
    WalkTally m_tally;
};

}  // namespace cupolith::node_walk
