// The face grid as a mesh whose vertices the cells share: each grid node
// once, with its position, the union's normal there and its place in the
// texture, streamed column by column to a visitor that writes a format.
// Memory is a few columns of the grid, whatever the number of columns.
//
// A node is P(i du, j dv) straight from GetPoint. The union's corners are
// evaluated at sums instead (u + du, v + dv), so a node may differ from the
// union's corner in the last bits; at six decimals that almost never shows.
//
// Beside the seam the normals take their neighbours across it from the
// column on its other side, where the union's stencils take points a turn
// away from those (at u = -du and at a full turn): so column 0 is a
// meridian like any other even where the base or the window does not
// repeat past a full turn.
//
// Preconditions: the grid has at least one column; SelectFunctions has run
// on the shape, which does not change during the walk; the visitor's
// callbacks do not call back into the walk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "geometry/dome_shape.h"
#include "geometry/point_math.h"
#include "mesh/writable.h"
#include "text/chunk_writer.h"
#include "text/ordered_sink.h"
#include "text/text_chunk.h"

namespace cupolith {

struct NodeGrid {
    std::uint32_t columns;  // cells around; nodes run from column 0 to `columns`
    std::uint32_t rows;     // cells from the top; nodes from row 0 to `rows`
    double du;
    double dv;
};

// The node grid of a face or wire grid (mesh/grid_counts.h): any grid
// with columns, rows, du and dv.
template <class Grid>
NodeGrid NodeGridOf(const Grid& grid) {
    return NodeGrid{grid.columns, grid.rows, grid.du, grid.dv};
}

// Which nodes a format can write: IsWritable (mesh/writable.h), or a
// narrower rule of a format whose numbers hold less (the glTF's floats),
// which refuses every node IsWritable refuses. A node it refuses has no
// vertex: its triangles and lines are left out, counted.
using NodeRule = bool (*)(const Point3&);

// Which nodes get a vertex of their own.
enum class VertexSharing {
    // One vertex per distinct node: a row whose nodes all coincide (the apex)
    // is one vertex, and the seam's last column is its first. For formats
    // with texture coordinates indexed apart (OBJ) and for solids.
    Nodes,
    // One vertex per texture coordinate: the seam's column twice (u = 1 and
    // u = 0, with column 0's position) and every column's node of a row that
    // meets in one point. For formats whose vertex carries its texture
    // coordinate (glTF, and the mesh2, which stays smaller so).
    TextureNodes,
};

// What the walk makes besides the vertices.
struct MeshParts {
    bool triangles = true;
    bool normals = true;
    bool lines = false;  // the wire frame's grid lines
    bool mainDiagonals = false;
    bool secondaryDiagonals = false;
    // Counts the elements left out (in the sink, or in a piece's chunk)
    // and, walking the whole grid, the cells done. Of the walks one file
    // makes of a grid one counts; the others only keep the progress
    // callback asked (MeshPieces shares the cells out among its walks).
    bool countInSink = true;
    // The position as the file holds it (rounded to its precision), by
    // which the format judges a triangle: evaluated once per node and given
    // with the triangles' corners. Unset: the position itself.
    Point3 (*judge)(const Point3&) = nullptr;
};

inline constexpr std::uint64_t kNoVertex = UINT64_MAX;

struct MeshVertex {
    std::uint64_t index;   // among the vertices, from 0 in the order they come
    std::uint32_t column;  // the node's; `columns` for the seam's texture copy
    std::uint32_t row;
    Point3 position;  // dome space
    Point3 normal;    // unit, pointing the way the union's normals point
};

// A corner of a triangle: its vertex, and the grid node it stands for, which
// gives its texture coordinate (the last cell's right corners are in column
// `columns` although their vertex is column 0's).
struct MeshCorner {
    std::uint64_t vertex;
    std::uint32_t column;
    std::uint32_t row;
    const Point3* position;
    const Point3* judged;  // MeshParts::judge of the position
};

// In the union's order: corners 0 1 2 and 2 3 0 of the cell, corner 0 at
// (i, j), 1 at (i + 1, j), 2 at (i + 1, j + 1), 3 at (i, j + 1).
struct MeshTriangle {
    MeshCorner corner[3];
};

// True when the triangle through a, b and c has no area: two corners equal
// or all three on one line, exactly.
bool IsDegenerate(const Point3& a, const Point3& b, const Point3& c);

// Whether a triangle has area at the precision its format writes: its
// corners as they were judged (the mesh2's corners as POV-Ray reads them,
// the glTF's as floats).
inline bool IsDrawable(const MeshTriangle& triangle) {
    const MeshCorner* c = triangle.corner;
    return !IsDegenerate(*c[0].judged, *c[1].judged, *c[2].judged);
}

class MeshVisitor {
public:
    virtual ~MeshVisitor() = default;
    virtual void Vertex(const MeshVertex& vertex) = 0;
    // Only triangles whose corners are all written; drawable or not is the
    // format's to decide, at the precision it writes.
    virtual void Triangle(const MeshTriangle&) {}
    // A grid line between two written vertices further than kSmallestStep
    // apart, in the union's order of cylinders, each edge once: the seam's
    // meridian is column 0's, and a diagonal from a row that is one point
    // (the apex) runs along a meridian, so neither is visited again.
    virtual void Line(std::uint64_t, std::uint64_t) {}
};

struct MeshCounts {
    std::uint64_t vertices = 0;
    std::uint64_t nodesLeftOut = 0;  // nodes that are not finite or too large to write
};

// Visits every vertex, triangle and line of the grid. Triangles and lines
// with a corner that is not written are counted as left out in the sink;
// each cell done (each column, on a grid without rows) is counted there.
MeshCounts WalkNodeMesh(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, const MeshParts& parts,
                        MeshVisitor& visitor, OrderedSink& sink);

// --- The same walk in pieces, on several threads ---

// A visitor of the walk in pieces: each thread has its own, told before
// each piece which piece it is and the chunk of the file its text goes into.
class PieceVisitor : public MeshVisitor {
public:
    virtual void BeginPiece(std::uint64_t piece, TextChunk& out) = 0;
};

using PieceVisitors = std::function<std::unique_ptr<PieceVisitor>()>;

namespace node_walk {  // mesh/node_walk/
struct WalkStart;
struct RowTables;
}  // namespace node_walk

// The grid cut into pieces of whole columns that several threads walk at
// once, each piece's text handed to the sink in the order of the file, so
// that each list a file holds is one walk (WriteChunks, chunk_writer.h).
// The first walk counts each piece's vertices; every later one numbers
// them as WalkNodeMesh does, each piece from the count of those before it,
// so a list may hold indices. Memory is a few columns per thread and a
// count per piece, whatever the number of columns.
//
// Preconditions: as WalkNodeMesh's; a walk visits only the parts the
// constructor allows (normals only when `normals`); the visitors of one
// walk share nothing that changes, and one of them sees pieces on one
// thread at a time.
class MeshPieces {
public:
    // `bytesPerNode`, a guess of the text of a node's share of the largest
    // list, sizes the pieces; `threads` as WriteOptions::threads; `walks`
    // the walks the writer makes of the grid, among which the grid's cells
    // are shared out in the progress; `writable` the format's nodes, for
    // every walk.
    MeshPieces(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, bool normals,
               std::size_t bytesPerNode, unsigned threads, unsigned walks, NodeRule writable = IsWritable);
    ~MeshPieces();
    MeshPieces(const MeshPieces&) = delete;
    MeshPieces& operator=(const MeshPieces&) = delete;

    // One walk of every piece, the visitors `make` gives formatting the
    // parts asked into the pieces' chunks (of about `bytesPerNode` a node);
    // left-out elements are counted in the chunks when the parts say so.
    // An exception of a visitor, the sink or the progress stops every
    // thread and leaves the call.
    void Walk(OrderedSink& sink, const MeshParts& parts, std::size_t bytesPerNode, const PieceVisitors& make);
    // A walk the writer finds it need not make: its cells count as done.
    void SkipWalk(OrderedSink& sink);

    // After the first walk: the vertices of the grid, and those before a piece.
    std::uint64_t vertices() const { return m_vertices; }
    std::uint64_t FirstVertex(std::uint64_t piece) const { return m_firstVertex[piece]; }
    std::uint64_t pieces() const { return m_firstVertex.size(); }

private:
    std::uint64_t CellsUpTo(unsigned walk, std::uint64_t columns) const;

    const CDomeShape& m_shape;
    NodeGrid m_grid;
    VertexSharing m_sharing;
    bool m_normals;
    NodeRule m_writable;
    ChunkPlan m_plan;  // its units are columns
    std::unique_ptr<node_walk::RowTables> m_tables;
    std::unique_ptr<node_walk::WalkStart> m_start;
    std::vector<std::uint64_t> m_firstVertex;  // per piece; its count until the first walk is done
    bool m_counted = false;
    std::uint64_t m_vertices = 0;
    unsigned m_walks;
    unsigned m_walksDone = 0;
};

// --- The nodes alone, a run of columns at a time, on any thread ---

// The grid's vertices for builders that cut the columns into chunks and
// evaluate each chunk on a thread of its own (the print formats): the rows
// that close to one point and column 0 are found once, here; then any run
// of columns is walked on whichever thread asks, as many at once as there
// are threads. No triangles, lines or counts. The normals beside the seam
// are the union's stencils' own, which the solid's inner skin is offset
// along.
//
// Preconditions: as WalkNodeMesh's.
class NodeColumns {
public:
    NodeColumns(const CDomeShape& shape, const NodeGrid& grid, bool normals);
    ~NodeColumns();
    NodeColumns(const NodeColumns&) = delete;
    NodeColumns& operator=(const NodeColumns&) = delete;

    // Visits the vertices of columns [first, end) in order, numbered on from
    // `firstVertex`: from column 0 and 0, as WalkNodeMesh numbers them. A
    // row whose nodes are one point has its vertex in column 0 alone.
    void Walk(std::uint32_t first, std::uint32_t end, std::uint64_t firstVertex, MeshVisitor& visitor) const;

private:
    const CDomeShape& m_shape;
    NodeGrid m_grid;
    MeshParts m_parts;
    std::unique_ptr<node_walk::RowTables> m_tables;
    std::unique_ptr<node_walk::WalkStart> m_start;
};

// The texture coordinates of grid node (i, j): the image's top edge at the
// apex (row 0), its left edge at the seam, reading left to right seen from
// outside the dome, which runs against the columns.
double TextureU(std::uint32_t column, std::uint32_t columns);
double TextureV(std::uint32_t row, std::uint32_t rows);

}  // namespace cupolith
