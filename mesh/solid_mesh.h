// The printable solid of the face surface: the surface itself as the outer
// skin, the same surface moved inward by the wall's thickness along the
// unit node normals as the inner skin, the rim closed by a band between the
// two and the apex closed by sharing one node on each skin (or, where the
// top is a ring, by a fan on each). Every edge is
// shared by exactly two triangles that run it in opposite directions.
//
// With a foot, the band gives way to a wall carried down from the rim to a
// flat floor, so that the print stands on a ring rather than on the rim's
// lowest points: straight down from the outer skin's rim, across the floor
// a wall's thickness inward (horizontally, toward the axis), and back up
// to the inner skin's rim.
//
// Where the offset folds over itself (a thickness beyond the surface's
// radius of curvature, a cusp, a jump of a window profile), an inner
// triangle turns round against its outer one: those are counted, each by
// its cause (mesh/fold_cause.h), so the program can say so instead of
// writing a silent mess.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "mesh/fold_cause.h"
#include "mesh/piece_pipeline.h"
#include "mesh/print_mesh.h"
#include "mesh/print_nodes.h"

namespace cupolith {

// What a first pass over the nodes finds: what a build will give, the
// height of the nodes and their width, which tell whether a format's
// numbers hold them at the print's scale, and the height of every vertex
// written, from which that scale follows: the inner skin, the rim band and
// the joints reach past the nodes.
struct MeshTally {
    std::uint64_t vertices = 0;
    std::uint64_t triangles = 0;
    std::uint64_t leftOut = 0;  // triangles or shells with a corner that is not written
    double zMin = std::numeric_limits<double>::infinity();
    double zMax = -std::numeric_limits<double>::infinity();
    double across = 0;                                        // the largest |x| or |y| of a node
    double lowest = std::numeric_limits<double>::infinity();  // of every vertex
    double highest = -std::numeric_limits<double>::infinity();

    void TakeNode(const Point3& node) {
        if (node.z < zMin) zMin = node.z;
        if (node.z > zMax) zMax = node.z;
        across = std::max({across, std::fabs(node.x), std::fabs(node.y)});
    }
    void TakeVertex(const Point3& vertex) {
        if (vertex.z < lowest) lowest = vertex.z;
        if (vertex.z > highest) highest = vertex.z;
    }
};

// A sink that only takes its vertices' heights, for a count.
class VertexTally : public MeshSink {
public:
    explicit VertexTally(MeshTally& tally) : m_tally(tally) {}
    PrintVertex Vertex(const Point3& position) override {
        m_tally.TakeVertex(position);
        return {0, position};
    }
    void Triangle(const PrintVertex&, const PrintVertex&, const PrintVertex&) override {}

private:
    MeshTally& m_tally;
};

// How near the bed a corner lies, in millimetres of the print frame, to
// count as lying on it.
inline constexpr double kOnTheBed = 1e-3;

// The edges of a triangle (print frame) that lie on the bed, z = 0: a
// print whose triangles have none touches the bed at points alone.
inline int EdgesOnTheBed(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) {
    const bool on[3] = {a.position.z <= kOnTheBed, b.position.z <= kOnTheBed, c.position.z <= kOnTheBed};
    return (on[0] && on[1]) + (on[1] && on[2]) + (on[2] && on[0]);
}

struct SolidResult {
    std::uint64_t triangles = 0;
    std::uint64_t leftOut = 0;
    std::uint64_t innerFaces = 0;  // inner triangles compared with their outer ones
    std::uint64_t folded = 0;      // of those, turned round by the offset
    FoldCounts foldedBy{};         // the same, by cause
    // The outer skin's meridian edges on the axis, as the floats written
    // (SharedAxisEdges): the surface meets itself where two columns have
    // one there.
    std::vector<std::array<float, 6>> axisEdges;
    std::uint64_t sharedEdges = 0;    // SharedAxisEdges, once the whole solid is built
    std::uint64_t edgesOnTheBed = 0;  // counted once for each triangle
};

// Built a chunk of columns at a time, each chunk apart from the others
// (on threads of their own): what crosses the chunks is read from the nodes
// the chunk carries, the column before it and column 0.
class SolidMesh {
public:
    // `thickness` in dome units; `foot` hangs the foot under the rim, on
    // the floor SetFloor gives (until then at 0: enough for a count);
    // `causes` names the folds of the grid's cells.
    SolidMesh(double thickness, bool foot, const FoldCauses& causes)
        : m_thickness(thickness), m_foot(foot), m_causes(causes) {}

    bool foot() const { return m_foot; }
    // The foot's floor, in dome space.
    void SetFloor(double z) { m_floor = z; }

    // The chunk's share of the solid, in the order of the whole: the
    // vertices of its own columns, numbered on from sink.next(), each
    // column followed by the cells between it and the one before; after
    // the last column, the seam's. With `checkFolds` the inner faces are
    // compared with the outer ones; with a tally, the heights of the
    // chunk's nodes are taken.
    SolidResult Build(const ColumnChunk& chunk, ChunkSink& sink, bool checkFolds, MeshTally* tally) const;

private:
    struct Skins {
        std::vector<PrintVertex> outer;
        std::vector<PrintVertex> inner;
        std::vector<bool> present;  // the node is writable
        std::vector<std::uint64_t> ids;
        std::vector<Point3> innerAt;  // the inner skin's points, in dome space
        bool footed = false;          // the rim node has the foot's two vertices below
        PrintVertex footOuter{};      // on the floor under the outer rim
        PrintVertex footInner{};      // on the floor a wall inward of it
    };

    // Column `column`'s vertices: listed in the sink, or with `firstVertex`
    // given, those another chunk lists, numbered from there on. `first` is
    // column 0's, whose vertices a row of one node shares.
    // With `footed`, the rim node's floor points follow the column's own.
    void TakeColumn(ChunkSink& sink, std::uint32_t column, NodeColumn nodes, bool footed, const Skins* first,
                    Skins& skins, const std::uint64_t* firstVertex = nullptr) const;
    Point3 Inner(const PrintNode& node) const;
    // The foot's floor points under a rim node: under it, and a wall's
    // thickness inward of that.
    std::array<Point3, 2> FootPoints(const PrintNode& rim) const;
    static void TakeAxisEdges(const Skins& column, SolidResult& result);

    double m_thickness;
    bool m_foot;
    FoldCauses m_causes;
    double m_floor = 0;
};

// The axis edges that lie where another one does: merged by position, as
// STL readers do, each joins more than two triangles, where the surface
// itself touches or crosses itself (a base whose radius falls to zero
// between its points brings its meridians together on the axis).
std::uint64_t SharedAxisEdges(std::vector<std::array<float, 6>> edges);

// The vertices column `column` adds to the solid; `zero` is column 0;
// `foot` as SolidMesh's, with `rimOnePoint` as the chunk's.
std::uint64_t SolidColumnVertices(std::uint32_t column, NodeColumn nodes, NodeColumn zero, bool foot = false,
                                  bool rimOnePoint = false);

}  // namespace cupolith
