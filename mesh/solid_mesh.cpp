#include "mesh/solid_mesh.h"

#include <array>
#include <optional>
#include <utility>

#include "geometry/point_math.h"

namespace cupolith {

namespace {

Point3 FaceNormal(const Point3& a, const Point3& b, const Point3& c) { return Cross(Minus(b, a), Minus(c, a)); }

bool IsZero(const Point3& p) { return p.x == 0 && p.y == 0 && p.z == 0; }

// A corner of a cell on both skins, and on the foot's floor below a rim
// corner of a solid with a foot.
struct Corner {
    const PrintVertex* outer;
    const PrintVertex* inner;
    bool present;
    const Point3* outerAt;  // dome space, for the fold test
    const Point3* normal;   // the node's, for the fold's cause
    const Point3* innerAt;
    const PrintVertex* footOuter;
    const PrintVertex* footInner;
};

class CellWriter {
public:
    CellWriter(MeshSink& sink, SolidResult& result, bool checkFolds, const FoldCauses& causes)
        : m_sink(sink), m_result(result), m_checkFolds(checkFolds), m_causes(causes) {}

    // The cell's corners 0 to 3 as ComputeCorners has them: (i, j), (i + 1,
    // j), (i + 1, j + 1), (i, j + 1). Outer skin 0 2 1 and 2 0 3 (counter-
    // clockwise seen from the front side), the inner skin the other way.
    // The cell lies between columns i and i + 1 and rows j and j + 1.
    // `foot`: the rim is carried down to the floor rather than closed by a
    // band.
    void Cell(const std::array<Corner, 4>& c, std::uint32_t i, std::uint32_t j, bool rim, bool foot) {
        m_cell = &c;
        m_column = i;
        m_row = j;
        m_cause.reset();
        Pair(c[0], c[2], c[1]);
        Pair(c[2], c[0], c[3]);
        if (!rim) return;
        const bool present = c[2].present && c[3].present;
        if (!foot) {
            // The band under the rim edge 3 -> 2 of the outer skin and 2 -> 3
            // of the inner one.
            Strip(present, c[2].outer, c[3].outer, c[2].inner, c[3].inner);
            return;
        }
        // The foot: the band's path from the outer rim to the inner one led
        // down the outer wall, across the floor and up the inner wall.
        Strip(present, c[2].outer, c[3].outer, c[2].footOuter, c[3].footOuter);
        Strip(present, c[2].footOuter, c[3].footOuter, c[2].footInner, c[3].footInner);
        Strip(present, c[2].footInner, c[3].footInner, c[2].inner, c[3].inner);
        if (present && m_checkFolds) FloorFold(c[2], c[3]);
    }

    // The top's fan: the outer skin's top edges run from a column to the one
    // before, the inner skin's the other way.
    void Cap(const Corner& first, const Corner& left, const Corner& right) {
        const bool present = first.present && left.present && right.present;
        Triangle(present, *first.outer, *left.outer, *right.outer);
        Triangle(present, *first.inner, *right.inner, *left.inner);
    }

private:
    // The quad between the edge from p2 to p3 and the one from q2 to q3,
    // which the neighbouring triangles run q3 -> q2 and p2 -> p3.
    void Strip(bool present, const PrintVertex* p2, const PrintVertex* p3, const PrintVertex* q2,
               const PrintVertex* q3) {
        Triangle(present, *p2, *p3, *q3);
        Triangle(present, *q3, *q2, *p2);
    }

    // The floor's inner edge runs against its outer one where the inward
    // offset of the rim folds over itself (a rim curving more tightly than
    // the wall is thick): counted with the skins' folds.
    void FloorFold(const Corner& right, const Corner& left) {
        const Point3 outerEdge = Minus(left.footOuter->position, right.footOuter->position);
        if (IsZero(outerEdge)) return;
        ++m_result.innerFaces;
        if (Dot(outerEdge, Minus(left.footInner->position, right.footInner->position)) <= 0) TakeFold();
    }

    // A folded face of the cell, by the cell's cause, found once for all
    // its faces.
    void TakeFold() {
        if (!m_cause) {
            const std::array<Corner, 4>& c = *m_cell;
            m_cause = m_causes.Of(m_column, m_row, {c[0].normal, c[1].normal, c[2].normal, c[3].normal});
        }
        ++m_result.folded;
        m_result.foldedBy.Take(*m_cause);
    }

    // The outer triangle a b c and the inner one under it, a c b.
    void Pair(const Corner& a, const Corner& b, const Corner& c) {
        const bool present = a.present && b.present && c.present;
        const bool outer = Triangle(present, *a.outer, *b.outer, *c.outer);
        const bool inner = Triangle(present, *a.inner, *c.inner, *b.inner);
        if (!m_checkFolds || !outer || !inner) return;
        const Point3 front = FaceNormal(*a.outerAt, *b.outerAt, *c.outerAt);
        if (IsZero(front)) return;  // no direction to compare with
        ++m_result.innerFaces;
        if (Folded(a, b, c, front)) TakeFold();
    }

    // The inner triangle as written faces away from the outer one, and
    // none of its edges runs against the outer edge it comes from: an edge
    // turns round once the wall is thicker than the radius of curvature
    // along it, even where the triangle as a whole keeps its facing (on a
    // sphere, whose inner skin then passes through the centre).
    static bool Folded(const Corner& a, const Corner& b, const Corner& c, const Point3& front) {
        if (Dot(front, FaceNormal(*a.innerAt, *c.innerAt, *b.innerAt)) >= 0) return true;
        const Corner* corners[3] = {&a, &b, &c};
        for (int k = 0; k < 3; ++k) {
            const Corner& p = *corners[k];
            const Corner& q = *corners[(k + 1) % 3];
            const Point3 outerEdge = Minus(*q.outerAt, *p.outerAt);
            if (!IsZero(outerEdge) && Dot(outerEdge, Minus(*q.innerAt, *p.innerAt)) <= 0) return true;
        }
        return false;
    }

    // False when left out (a corner not finite) or without three corners
    // (two of them the same vertex, as at the apex).
    bool Triangle(bool present, const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) {
        if (!present) {
            ++m_result.leftOut;
            return false;
        }
        if (a.index == b.index || b.index == c.index || c.index == a.index) return false;
        m_sink.Triangle(a, b, c);
        ++m_result.triangles;
        if (m_checkFolds) m_result.edgesOnTheBed += EdgesOnTheBed(a, b, c);
        return true;
    }

    MeshSink& m_sink;
    SolidResult& m_result;
    bool m_checkFolds;
    const FoldCauses& m_causes;
    const std::array<Corner, 4>* m_cell = nullptr;
    std::uint32_t m_column = 0;
    std::uint32_t m_row = 0;
    std::optional<FoldCause> m_cause;  // the cell's, once a face folds
};

}  // namespace

Point3 SolidMesh::Inner(const PrintNode& node) const {
    const Point3& p = node.position;
    const Point3& n = node.normal;
    return {p.x - m_thickness * n.x, p.y - m_thickness * n.y, p.z - m_thickness * n.z};
}

std::array<Point3, 2> SolidMesh::FootPoints(const PrintNode& rim) const {
    const Point3& p = rim.position;
    // Toward the axis: the rims are outlines round it, met once by each
    // ray from it, so the inner edge of the floor meets every ray once too
    // and never turns back over the outer one. Along the rim's own normal
    // it would, where a cusp or a jump of the window profile tips the
    // normal along the rim. A rim node on the axis goes against its normal.
    double ax = p.x;
    double ay = p.y;
    if (std::hypot(ax, ay) == 0) {
        ax = rim.normal.x;
        ay = rim.normal.y;
    }
    const double across = std::hypot(ax, ay);
    const double step = across > 0 ? m_thickness / across : 0;
    return {Point3{p.x, p.y, m_floor}, Point3{p.x - step * ax, p.y - step * ay, m_floor}};
}

namespace {

// The node has a vertex of its own: it is writable, and not one of a row
// whose nodes are one point (the apex), whose vertex column 0 has.
bool OwnsVertex(std::uint32_t column, const PrintNode& node, const PrintNode& zero) {
    return node.id != kNoVertex && (column == 0 || node.id != zero.id);
}

}  // namespace

std::uint64_t SolidColumnVertices(std::uint32_t column, NodeColumn nodes, NodeColumn zero, bool foot,
                                  bool rimOnePoint) {
    std::uint64_t vertices = 0;
    for (std::size_t j = 0; j < nodes.size(); ++j)
        if (OwnsVertex(column, nodes[j], zero[j])) vertices += 2;             // outer and inner
    if (foot && !rimOnePoint && nodes.back().id != kNoVertex) vertices += 2;  // the floor's two
    return vertices;
}

void SolidMesh::TakeColumn(ChunkSink& sink, std::uint32_t column, NodeColumn nodes, bool footed, const Skins* first,
                           Skins& skins, const std::uint64_t* firstVertex) const {
    const std::size_t count = nodes.size();
    skins.outer.resize(count);
    skins.inner.resize(count);
    skins.present.assign(count, false);
    skins.ids.resize(count);
    skins.innerAt.resize(count);
    std::uint64_t listed = firstVertex ? *firstVertex : 0;
    for (std::size_t j = 0; j < count; ++j) {
        skins.ids[j] = nodes[j].id;
        skins.innerAt[j] = Inner(nodes[j]);
        if (nodes[j].id == kNoVertex) continue;
        skins.present[j] = true;
        if (column > 0 && nodes[j].id == first->ids[j]) {  // one node for the whole row: the apex
            skins.outer[j] = first->outer[j];
            skins.inner[j] = first->inner[j];
        } else if (firstVertex) {
            skins.outer[j] = sink.Listed(listed++, nodes[j].position);
            skins.inner[j] = sink.Listed(listed++, skins.innerAt[j]);
        } else {
            skins.outer[j] = sink.Vertex(nodes[j].position);
            skins.inner[j] = sink.Vertex(skins.innerAt[j]);
        }
    }
    skins.footed = footed && nodes.back().id != kNoVertex;
    if (!skins.footed) return;
    const std::array<Point3, 2> floor = FootPoints(nodes.back());
    skins.footOuter = firstVertex ? sink.Listed(listed++, floor[0]) : sink.Vertex(floor[0]);
    skins.footInner = firstVertex ? sink.Listed(listed++, floor[1]) : sink.Vertex(floor[1]);
}

// Within this of the axis, in millimetres, an edge's end lies on it.
constexpr double kOnTheAxis = 1e-6;

void SolidMesh::TakeAxisEdges(const Skins& column, SolidResult& result) {
    const auto onAxis = [&](std::size_t j) {
        const Point3& p = column.outer[j].position;
        return column.present[j] && std::fabs(p.x) <= kOnTheAxis && std::fabs(p.y) <= kOnTheAxis;
    };
    for (std::size_t j = 0; j + 1 < column.outer.size(); ++j) {
        if (!onAxis(j) || !onAxis(j + 1) || column.outer[j].index == column.outer[j + 1].index) continue;
        std::array<float, 6> edge;
        const Point3* ends[2] = {&column.outer[j].position, &column.outer[j + 1].position};
        for (int k = 0; k < 2; ++k) {
            edge[3 * k] = static_cast<float>(ends[k]->x) + 0.0f;  // -0 and 0 as one
            edge[3 * k + 1] = static_cast<float>(ends[k]->y) + 0.0f;
            edge[3 * k + 2] = static_cast<float>(ends[k]->z);
        }
        result.axisEdges.push_back(edge);
    }
}

std::uint64_t SharedAxisEdges(std::vector<std::array<float, 6>> edges) {
    std::sort(edges.begin(), edges.end());
    std::uint64_t shared = 0;
    for (std::size_t k = 0; k < edges.size();) {
        std::size_t end = k + 1;
        while (end < edges.size() && edges[end] == edges[k]) ++end;
        if (end - k > 1) ++shared;
        k = end;
    }
    return shared;
}

SolidResult SolidMesh::Build(const ColumnChunk& chunk, ChunkSink& sink, bool checkFolds, MeshTally* tally) const {
    SolidResult result;
    const std::uint32_t rows = chunk.rows;
    if (rows == 0) return result;
    CellWriter cells(sink, result, checkFolds, m_causes);
    Skins first;
    Skins previous;
    Skins current;
    const NodeColumn zero = chunk.Zero();
    // A rim that is one point has no ring to stand on: it keeps its band,
    // whose triangles all collapse.
    const bool footed = m_foot && !chunk.rimOnePoint;
    if (chunk.first > 0) {
        // Column 0 and the column before the chunk, as their chunks number them.
        const std::uint64_t start = 0;
        TakeColumn(sink, 0, zero, footed, nullptr, first, &start);
        const std::uint32_t before = chunk.first - 1;
        const NodeColumn nodes = chunk.Column(before);
        const std::uint64_t from = sink.next() - SolidColumnVertices(before, nodes, zero, m_foot, chunk.rimOnePoint);
        TakeColumn(sink, before, nodes, footed, &first, current, &from);
    }
    auto corner = [](const Skins& s, NodeColumn nodes, std::uint32_t j) {
        return Corner{&s.outer[j],      &s.inner[j],   s.present[j], &nodes[j].position,
                      &nodes[j].normal, &s.innerAt[j], &s.footOuter, &s.footInner};
    };
    // The cells between column `left` and the next.
    auto pair = [&](std::uint32_t left, const Skins& l, NodeColumn leftNodes, const Skins& r, NodeColumn rightNodes) {
        for (std::uint32_t j = 0; j < rows; ++j)
            cells.Cell({corner(l, leftNodes, j), corner(r, rightNodes, j), corner(r, rightNodes, j + 1),
                        corner(l, leftNodes, j + 1)},
                       left, j, j + 1 == rows, footed);
        // A top that is a ring, not one point, is closed by a fan from
        // column 0's node.
        if (l.ids[0] != r.ids[0])
            cells.Cap(corner(first, leftNodes, 0), corner(l, leftNodes, 0), corner(r, rightNodes, 0));
    };
    for (std::uint32_t i = chunk.first; i < chunk.first + chunk.count; ++i) {
        const NodeColumn nodes = chunk.Column(i);
        std::swap(previous, current);
        TakeColumn(sink, i, nodes, footed, &first, current);
        if (i == 0) first = current;
        if (checkFolds) TakeAxisEdges(current, result);
        if (tally)
            for (std::size_t j = 0; j < nodes.size(); ++j)
                if (nodes[j].id != kNoVertex) {
                    tally->TakeNode(nodes[j].position);
                    tally->TakeVertex(nodes[j].position);
                    tally->TakeVertex(current.innerAt[j]);
                }
        if (i > 0) pair(i - 1, previous, chunk.Column(i - 1), current, nodes);
    }
    if (chunk.Last()) pair(chunk.columns - 1, current, chunk.Column(chunk.columns - 1), first, zero);
    return result;
}

}  // namespace cupolith
