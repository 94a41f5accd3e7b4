#include "mesh/node_mesh.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "geometry/grid_sampler.h"
#include "mesh/smooth_mesh.h"
#include "text/chunk_writer.h"

namespace cupolith {

namespace {

// Below this share of the edges' own size the products cancel out: what is
// left is rounding, not a direction.
constexpr double kNoDirection = 1e-9;

bool HasDirection(const Point3& sum, double scale) {
    const double length = Length(sum);
    return std::isfinite(length) && std::isfinite(scale) && scale > 0 && length > kNoDirection * scale;
}

Point3 Normalised(const Point3& p) {
    const double length = Length(p);
    return {p.x / length, p.y / length, p.z / length};
}

// A row of the grid whose nodes all coincide, and the normal of its fan.
struct Pole {
    bool merged = false;
    Point3 normal{0, 0, 0};
    bool hasNormal = false;
    bool onePoint = false;  // every node of the row is one point, merged or not
};

// A node and its four grid neighbours, as the union's stencil places them.
struct NodeStar {
    Point3 here;
    Point3 previousRow;
    Point3 previousColumn;
    Point3 nextColumn;
    Point3 nextRow;
};

// Where the normals of the two columns beside the seam find their
// neighbours on its other side.
enum class SeamNormals {
    // In the column across the seam, as every other meridian finds them in
    // the columns beside it: the normals of the shared-node formats.
    AcrossSeam,
    // Where the union's stencils put them, at u = -du and a full turn: a
    // base or window that does not repeat past a full turn is another
    // surface there. The print formats' solid offsets its inner skin along
    // these.
    UnionStencil,
};

}  // namespace

// What every piece of a walk needs of the whole grid, found once before
// any: the rows that close to one point, and column 0, whose vertices the
// seam and those rows reuse.
struct WalkStart {
    Pole top;
    Pole rim;
    std::vector<std::uint64_t> firstIndex;  // column 0's vertices, numbered from 0
    std::vector<Point3> firstPosition;
    // When the walk has normals: column 0's, for it and its seam copy; the
    // last column's when they come across the seam.
    std::vector<Point3> firstNormal;
    std::vector<Point3> lastNormal;
};

namespace {

double RowStep(const NodeGrid& grid) { return grid.rows == 0 ? 0.0 : grid.dv; }

}  // namespace

// The heights of the rows, evaluated once for the samplers of every thread.
struct RowTables {
    RowTables(const CDomeShape& shape, const NodeGrid& grid, bool normals)
        : corners(shape, grid.rows, RowStep(grid), SampleSet::Corners),
          stencil(shape, normals ? grid.rows : 0, RowStep(grid), SampleSet::Stencil) {}
    RowTable corners;
    RowTable stencil;
};

namespace {

// Where a walk's counts go: the sink, walking the whole grid on the
// caller's thread; the piece's chunk, walking a piece on any thread, whose
// cells the chunk writer counts.
struct WalkTally {
    OrderedSink* sink = nullptr;
    TextChunk* chunk = nullptr;
};

class MeshWalk {
public:
    MeshWalk(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, const MeshParts& parts)
        : MeshWalk(shape, grid, sharing, parts, nullptr) {}

    // With the heights of the rows from tables the caller shares.
    MeshWalk(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, const MeshParts& parts,
             const RowTables* tables, NodeRule writable = IsWritable)
        : m_grid(grid),
          m_rows(grid.rows),
          m_dv(RowStep(grid)),
          m_sharing(sharing),
          m_parts(parts),
          m_sampler(tables ? GridSampler(shape, tables->corners, grid.du, m_dv, SampleSet::Corners)
                           : GridSampler(shape, grid.rows, grid.du, m_dv, SampleSet::Corners)),
          m_stencil(tables ? GridSampler(shape, tables->stencil, grid.du, m_dv, SampleSet::Stencil)
                           : GridSampler(shape, parts.normals ? grid.rows : 0, grid.du, m_dv, SampleSet::Stencil)),
          m_judging(parts.triangles && parts.judge),
          m_left(std::size_t{grid.rows} + 1),
          m_middle(std::size_t{grid.rows} + 1),
          m_leftJudged(m_judging ? std::size_t{grid.rows} + 1 : 0),
          m_middleJudged(m_judging ? std::size_t{grid.rows} + 1 : 0),
          m_previousIndex(std::size_t{grid.rows} + 1),
          m_index(std::size_t{grid.rows} + 1),
          m_writable(writable) {}

    // The poles and column 0, with the normals of the columns beside the
    // seam when this walk has normals.
    WalkStart FindStart(SeamNormals seam) {
        WalkStart start;
        FindPoles(start);
        m_start = &start;
        const std::size_t nodes = std::size_t{m_rows} + 1;
        start.firstPosition.resize(nodes);
        start.firstIndex.resize(nodes);
        Evaluate(0, start.firstPosition);
        std::uint64_t next = 0;
        IndexColumn(0, start.firstPosition, start.firstIndex, next);
        if (m_parts.normals) FindSeamNormals(seam, start);
        m_start = nullptr;
        return start;
    }

    // Columns [first, end) with their vertices numbered from `firstVertex`,
    // the cells and lines from each of them to the next column, and at the
    // end of the grid the seam's. Returns the vertices visited.
    MeshCounts Walk(const WalkStart& start, std::uint32_t first, std::uint32_t end, std::uint64_t firstVertex,
                    MeshVisitor& visitor, WalkTally tally) {
        m_start = &start;
        m_visitor = &visitor;
        m_tally = tally;
        m_counts = MeshCounts{};
        m_next = firstVertex;
        const std::uint32_t n = m_grid.columns;
        // A piece without triangles or lines needs no column past its own;
        // the whole grid walks its cells for the progress.
        const bool cells = m_parts.triangles || m_parts.lines || tally.sink;
        Evaluate(first, m_middle, m_middleJudged);
        for (std::uint32_t c = first; c < end; ++c) {
            WriteColumn(c);
            if (c > first && cells) Cells(c - 1, Left(m_previousIndex), Middle(m_index));
            std::swap(m_previousIndex, m_index);
            if (c + 1 < end) {
                std::swap(m_left, m_middle);
                std::swap(m_leftJudged, m_middleJudged);
                Evaluate(c + 1, m_middle, m_middleJudged);
            }
        }
        if (end < n) {
            if (cells) {
                // The next piece's first column, numbered as it numbers it.
                std::swap(m_left, m_middle);
                std::swap(m_leftJudged, m_middleJudged);
                Evaluate(end, m_middle, m_middleJudged);
                std::uint64_t next = m_next;
                IndexColumn(end, m_middle, m_index, next);
                Cells(end - 1, Left(m_previousIndex), Middle(m_index));
            }
        } else {
            // The seam: the last cells close on column 0, or on its copy.
            // Its meridian is column 0's, drawn with column 0's cells.
            if (m_sharing == VertexSharing::TextureNodes) WriteSeamCopy();
            const std::vector<std::uint64_t>& seam =
                m_sharing == VertexSharing::TextureNodes ? m_index : start.firstIndex;
            if (cells) {
                // Column 0's nodes to the right, in the middle's place.
                std::swap(m_left, m_middle);
                std::swap(m_leftJudged, m_middleJudged);
                Judge(start.firstPosition, m_middleJudged);
                Cells(n - 1, Left(m_previousIndex),
                      Column{seam.data(), start.firstPosition.data(), JudgedOf(start.firstPosition, m_middleJudged)});
            }
        }
        m_counts.vertices = m_next - firstVertex;
        m_visitor = nullptr;
        m_start = nullptr;
        return m_counts;
    }

private:
    void Evaluate(std::uint32_t column, std::vector<Point3>& out) {
        m_sampler.BeginColumn(column);
        for (std::uint32_t j = 0; j <= m_rows; ++j) out[j] = m_sampler.Node(j);
    }

    // A column's nodes, and as the format judges them when it does.
    void Evaluate(std::uint32_t column, std::vector<Point3>& out, std::vector<Point3>& judged) {
        Evaluate(column, out);
        Judge(out, judged);
    }

    void Judge(const std::vector<Point3>& nodes, std::vector<Point3>& judged) const {
        if (!m_judging) return;
        for (std::uint32_t j = 0; j <= m_rows; ++j) judged[j] = m_parts.judge(nodes[j]);
    }

    const Point3* JudgedOf(const std::vector<Point3>& nodes, const std::vector<Point3>& judged) const {
        return m_judging ? judged.data() : nodes.data();
    }

    // A column's vertices, positions and judged positions, for its cells.
    struct Column {
        const std::uint64_t* index;
        const Point3* position;
        const Point3* judged;
    };
    Column Left(const std::vector<std::uint64_t>& index) const {
        return {index.data(), m_left.data(), JudgedOf(m_left, m_leftJudged)};
    }
    Column Middle(const std::vector<std::uint64_t>& index) const {
        return {index.data(), m_middle.data(), JudgedOf(m_middle, m_middleJudged)};
    }

    // The top row and the rim: merged when every column's node there is the
    // same point, with the normal of the fan of cells around it.
    void FindPoles(WalkStart& start) {
        if (m_rows == 0) return;
        Point3 apex{}, rim{}, previousTop{}, previousRim{};
        Point3 topFan{0, 0, 0}, rimFan{0, 0, 0};
        bool topSame = true, rimSame = true;
        for (std::uint32_t c = 0; c <= m_grid.columns; ++c) {
            m_sampler.BeginColumn(c);
            const Point3 top = m_sampler.Node(0);
            const Point3 bottom = m_sampler.Node(m_rows);
            const Point3 belowTop = m_sampler.Node(1);
            const Point3 aboveRim = m_sampler.Node(m_rows - 1);
            if (c == 0) {
                apex = top;
                rim = bottom;
            } else {
                // The fans, turned as the union's normals turn.
                topFan = Plus(topFan, Cross(Minus(apex, previousTop), Minus(apex, belowTop)));
                rimFan = Plus(rimFan, Cross(Minus(rim, aboveRim), Minus(rim, previousRim)));
            }
            if (c < m_grid.columns) {
                topSame = topSame && m_writable(top) && top.x == apex.x && top.y == apex.y && top.z == apex.z;
                rimSame = rimSame && m_writable(bottom) && bottom.x == rim.x && bottom.y == rim.y && bottom.z == rim.z;
            }
            previousTop = belowTop;
            previousRim = aboveRim;
        }
        const bool merge = m_sharing == VertexSharing::Nodes;
        if (topSame) start.top = Pole{merge, topFan, Length(topFan) > 0 && IsFinite(topFan), true};
        if (rimSame && m_rows > 0) start.rim = Pole{merge, rimFan, Length(rimFan) > 0 && IsFinite(rimFan), true};
    }

    const Pole* PoleAt(std::uint32_t j) const {
        if (j == 0) return &m_start->top;
        if (j == m_rows) return &m_start->rim;
        return nullptr;
    }

    // Node j of the stencil's column and its neighbours, from the very
    // stencil the union evaluates: corner 0 of the cell that starts at the
    // node, corner 3 of the last row's cell on the rim. The grid has rows.
    NodeStar StarAt(std::uint32_t j) {
        const bool rim = j == m_rows;
        Point3 s[12];
        m_stencil.Stencil(rim ? j - 1 : j, s);
        // Here, previous row, previous column, next column, next row.
        static constexpr int kCorner0[5] = {0, 4, 11, 1, 3};
        static constexpr int kCorner3[5] = {3, 0, 10, 2, 9};
        const int* k = rim ? kCorner3 : kCorner0;
        return NodeStar{s[k[0]], s[k[1]], s[k[2]], s[k[3]], s[k[4]]};
    }

    // The normals of the two columns beside the seam. Across the seam,
    // each takes its neighbour on the other side from the other column,
    // placed as that column's own stencil places its nodes. A grid of one
    // column has no other: it keeps the stencil's points a turn away.
    void FindSeamNormals(SeamNormals seam, WalkStart& start) {
        if (m_rows == 0) {
            start.firstNormal.assign(1, Point3{0, 0, 1});
            return;
        }
        std::vector<NodeStar> first = StarsOfColumn(0);
        if (seam == SeamNormals::AcrossSeam && m_grid.columns > 1) {
            std::vector<NodeStar> last = StarsOfColumn(m_grid.columns - 1);
            for (std::uint32_t j = 0; j <= m_rows; ++j) {
                first[j].previousColumn = last[j].here;
                last[j].nextColumn = first[j].here;
            }
            start.lastNormal = NormalsOf(last);
        }
        start.firstNormal = NormalsOf(first);
    }

    std::vector<Point3> NormalsOf(const std::vector<NodeStar>& stars) {
        std::vector<Point3> normals;
        normals.reserve(stars.size());
        for (std::uint32_t j = 0; j <= m_rows; ++j) normals.push_back(NormalOf(j, stars[j]));
        return normals;
    }

    std::vector<NodeStar> StarsOfColumn(std::uint32_t c) {
        m_stencil.BeginColumn(c);
        std::vector<NodeStar> stars;
        stars.reserve(std::size_t{m_rows} + 1);
        for (std::uint32_t j = 0; j <= m_rows; ++j) stars.push_back(StarAt(j));
        return stars;
    }

    // Node j's normal in the column the stencil is on.
    Point3 NormalAt(std::uint32_t j) {
        if (m_rows == 0) return {0, 0, 1};
        return NormalOf(j, StarAt(j));
    }

    // The union's own estimate where it gives a direction, so that it has
    // the union's bits. Else the products of the neighbours inside the grid
    // alone; else the fan of a pole; else the vertical axis.
    Point3 NormalOf(std::uint32_t j, const NodeStar& star) {
        const Point3& here = star.here;
        const Point3& previousRow = star.previousRow;
        const Point3& previousColumn = star.previousColumn;
        const Point3& nextColumn = star.nextColumn;
        const Point3& nextRow = star.nextRow;
        if (IsFinite(previousRow) && IsFinite(nextRow) && IsFinite(previousColumn) && IsFinite(nextColumn)) {
            const Point3 sum = StencilNormal(here, previousRow, previousColumn, nextColumn, nextRow);
            const double scale = (Length(Minus(here, previousRow)) + Length(Minus(here, nextRow))) *
                                 (Length(Minus(here, previousColumn)) + Length(Minus(here, nextColumn)));
            if (HasDirection(sum, scale)) return Normalised(sum);
        }
        const Point3* up = j > 0 && IsFinite(previousRow) ? &previousRow : nullptr;
        const Point3* down = j < m_rows && IsFinite(nextRow) ? &nextRow : nullptr;
        const Point3* back = IsFinite(previousColumn) ? &previousColumn : nullptr;
        const Point3* ahead = IsFinite(nextColumn) ? &nextColumn : nullptr;
        const Point3* pairs[4][2] = {{up, back}, {ahead, up}, {down, ahead}, {back, down}};
        Point3 sum{0, 0, 0};
        double scale = 0;
        for (const auto& pair : pairs) {
            if (!pair[0] || !pair[1]) continue;
            const Point3 a = Minus(here, *pair[0]);
            const Point3 b = Minus(here, *pair[1]);
            sum = Plus(sum, Cross(a, b));
            scale += Length(a) * Length(b);
        }
        if (HasDirection(sum, scale)) return Normalised(sum);
        if (const Pole* pole = PoleAt(j); pole && pole->hasNormal) return Normalised(pole->normal);
        return {0, 0, 1};
    }

    // The vertices of column c as a walk numbers them, `next` the first
    // free number; nothing is visited.
    void IndexColumn(std::uint32_t c, const std::vector<Point3>& nodes, std::vector<std::uint64_t>& index,
                     std::uint64_t& next) const {
        for (std::uint32_t j = 0; j <= m_rows; ++j) {
            const Pole* pole = PoleAt(j);
            if (c > 0 && pole && pole->merged)
                index[j] = m_start->firstIndex[j];
            else
                index[j] = m_writable(nodes[j]) ? next++ : kNoVertex;
        }
    }

    void WriteColumn(std::uint32_t c) {
        if (m_parts.normals && c > 0) m_stencil.BeginColumn(c);
        for (std::uint32_t j = 0; j <= m_rows; ++j) {
            const Pole* pole = PoleAt(j);
            if (c > 0 && pole && pole->merged) {
                m_index[j] = m_start->firstIndex[j];
                continue;
            }
            const Point3& position = m_middle[j];
            if (!m_writable(position)) {
                m_index[j] = kNoVertex;
                ++m_counts.nodesLeftOut;
                continue;
            }
            m_index[j] = Emit(c, j, position, NodeNormal(c, j));
        }
    }

    Point3 NodeNormal(std::uint32_t c, std::uint32_t j) {
        if (!m_parts.normals) return {0, 0, 1};
        if (c == 0) return m_start->firstNormal[j];
        if (c + 1 == m_grid.columns && !m_start->lastNormal.empty()) return m_start->lastNormal[j];
        return NormalAt(j);
    }

    // Column `columns`: column 0's nodes again, with the texture's other edge.
    void WriteSeamCopy() {
        for (std::uint32_t j = 0; j <= m_rows; ++j) {
            if (m_start->firstIndex[j] == kNoVertex) {
                m_index[j] = kNoVertex;
                ++m_counts.nodesLeftOut;
                continue;
            }
            const Point3 normal = m_parts.normals ? m_start->firstNormal[j] : Point3{0, 0, 1};
            m_index[j] = Emit(m_grid.columns, j, m_start->firstPosition[j], normal);
        }
    }

    std::uint64_t Emit(std::uint32_t column, std::uint32_t row, const Point3& position, const Point3& normal) {
        const std::uint64_t index = m_next++;
        m_visitor->Vertex(MeshVertex{index, column, row, position, normal});
        return index;
    }

    void LeaveOut() {
        if (!m_parts.countInSink) return;
        if (m_tally.sink) m_tally.sink->LeaveOut();
        if (m_tally.chunk) m_tally.chunk->LeaveOut();
    }

    void Line(std::uint64_t a, std::uint64_t b, const Point3& pa, const Point3& pb) {
        if (a == kNoVertex || b == kNoVertex) {
            LeaveOut();
            return;
        }
        if (ApartInSomeCoordinate(pa, pb)) m_visitor->Line(a, b);
    }

    void Triangle(const MeshCorner& a, const MeshCorner& b, const MeshCorner& c) {
        if (a.vertex == kNoVertex || b.vertex == kNoVertex || c.vertex == kNoVertex) {
            LeaveOut();
            return;
        }
        m_visitor->Triangle(MeshTriangle{{a, b, c}});
    }

    // Whether the cells of row j touch a row whose nodes are one point (the
    // apex, a rim that closes): their diagonals then run from that point
    // along a meridian, which is drawn already, and are left out so that
    // each edge is drawn once.
    bool MeetsOnePointRow(std::uint32_t j) const {
        const Pole* above = PoleAt(j);
        const Pole* below = PoleAt(j + 1);
        return (above && above->onePoint) || (below && below->onePoint);
    }

    // The cells between column i and the next, with the wire frame's lines
    // from column i's nodes, in the union's order for each node: parallel,
    // main diagonal, meridian, secondary diagonal.
    void Cells(std::uint32_t i, const Column& leftColumn, const Column& rightColumn) {
        const std::uint64_t* left = leftColumn.index;
        const std::uint64_t* right = rightColumn.index;
        const Point3* leftPosition = leftColumn.position;
        const Point3* rightPosition = rightColumn.position;
        for (std::uint32_t j = 0; j <= m_rows; ++j) {
            const bool cell = j < m_rows;
            if (m_parts.lines) {
                const bool diagonals = cell && !MeetsOnePointRow(j);
                Line(left[j], right[j], leftPosition[j], rightPosition[j]);
                if (diagonals && m_parts.mainDiagonals)
                    Line(left[j], right[j + 1], leftPosition[j], rightPosition[j + 1]);
                if (cell) Line(left[j], left[j + 1], leftPosition[j], leftPosition[j + 1]);
                if (diagonals && m_parts.secondaryDiagonals)
                    Line(right[j], left[j + 1], rightPosition[j], leftPosition[j + 1]);
            }
            if (!cell) continue;
            if (m_parts.triangles) {
                const Point3* lj = leftColumn.judged;
                const Point3* rj = rightColumn.judged;
                const MeshCorner c0{left[j], i, j, &leftPosition[j], &lj[j]};
                const MeshCorner c1{right[j], i + 1, j, &rightPosition[j], &rj[j]};
                const MeshCorner c2{right[j + 1], i + 1, j + 1, &rightPosition[j + 1], &rj[j + 1]};
                const MeshCorner c3{left[j + 1], i, j + 1, &leftPosition[j + 1], &lj[j + 1]};
                Triangle(c0, c1, c2);
                Triangle(c2, c3, c0);
            }
            if (m_tally.sink && m_parts.countInSink) m_tally.sink->CellDone();
        }
        if (!m_tally.sink) return;  // the chunk writer counts a piece's cells
        if (!m_parts.countInSink)
            m_tally.sink->StillWriting();
        else if (m_rows == 0)
            m_tally.sink->CellDone();  // a column without rows counts as one
    }

    NodeGrid m_grid;
    std::uint32_t m_rows;
    double m_dv;
    VertexSharing m_sharing;
    MeshParts m_parts;
    GridSampler m_sampler;
    GridSampler m_stencil;       // the union's stencils, for the normals
    bool m_judging;              // the format judges triangles by its own positions
    std::vector<Point3> m_left;  // the nodes of columns c - 1 and c
    std::vector<Point3> m_middle;
    std::vector<Point3> m_leftJudged;  // as the format judges them
    std::vector<Point3> m_middleJudged;
    std::vector<std::uint64_t> m_previousIndex;  // the vertices of column c - 1, then c
    std::vector<std::uint64_t> m_index;
    NodeRule m_writable;
    // During a walk:
    const WalkStart* m_start = nullptr;
    MeshVisitor* m_visitor = nullptr;
    WalkTally m_tally;
    std::uint64_t m_next = 0;  // the next vertex's number
    MeshCounts m_counts;
};

}  // namespace

MeshCounts WalkNodeMesh(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, const MeshParts& parts,
                        MeshVisitor& visitor, OrderedSink& sink) {
    MeshWalk walk(shape, grid, sharing, parts);
    const WalkStart start = walk.FindStart(SeamNormals::AcrossSeam);
    return walk.Walk(start, 0, grid.columns, 0, visitor, WalkTally{&sink, nullptr});
}

namespace {

// Each list of a file is a walk of the grid of its own, its nodes evaluated
// again: they take more threads than the union's cells before the disk is
// the limit.
constexpr unsigned kMostPieceThreads = 8;

// One thread's walker of pieces, and its visitor.
class PieceFormatter : public CellFormatter {
public:
    PieceFormatter(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing, const MeshParts& parts,
                   const RowTables& tables, NodeRule writable, const WalkStart& start,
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
                        firstVertex, *m_visitor, WalkTally{nullptr, &out});
        if (m_counting) m_firstVertex[piece] = counts.vertices;
    }

private:
    MeshWalk m_walk;
    const WalkStart& m_start;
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
      m_plan(PlanChunks(grid.columns, (std::size_t{grid.rows} + 1) * bytesPerNode, threads, kMostPieceThreads)),
      m_tables(std::make_unique<RowTables>(shape, grid, normals)),
      m_walks(std::max(walks, 1u)) {
    MeshParts parts;
    parts.normals = normals;
    m_start = std::make_unique<WalkStart>(
        MeshWalk(shape, grid, sharing, parts, m_tables.get(), writable).FindStart(SeamNormals::AcrossSeam));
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
      m_tables(std::make_unique<RowTables>(shape, grid, normals)) {
    m_start = std::make_unique<WalkStart>(
        MeshWalk(shape, grid, VertexSharing::Nodes, m_parts, m_tables.get()).FindStart(SeamNormals::UnionStencil));
}

NodeColumns::~NodeColumns() = default;

void NodeColumns::Walk(std::uint32_t first, std::uint32_t end, std::uint64_t firstVertex, MeshVisitor& visitor) const {
    MeshWalk walk(m_shape, m_grid, VertexSharing::Nodes, m_parts, m_tables.get());
    walk.Walk(*m_start, first, end, firstVertex, visitor, WalkTally{});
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
