// The node mesh's normals at the seam: column 0 is a meridian like any
// other, so on a dome that repeats each side its normals are those of the
// column one side over, turned back by one side.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "io/memory_sink.h"
#include "mesh/grid_counts.h"
#include "mesh/node_mesh.h"
#include "mesh/smooth_mesh.h"
#include "tests/support/seam_shapes.h"
#include "text/ordered_sink.h"

using namespace cupolith;

namespace {

// Each node's vertex as the walk visits it, by column and row.
class NodeRecorder : public MeshVisitor {
public:
    explicit NodeRecorder(const NodeGrid& grid)
        : m_rows(grid.rows), m_vertices((std::size_t{grid.columns} + 1) * (std::size_t{grid.rows} + 1)) {}

    void Vertex(const MeshVertex& vertex) override {
        m_vertices[Slot(vertex.column, vertex.row)] = Visited{true, vertex};
    }
    // Null for a node the walk gives no vertex of its own (a pole's).
    const MeshVertex* At(std::uint32_t column, std::uint32_t row) const {
        const Visited& v = m_vertices[Slot(column, row)];
        return v.seen ? &v.vertex : nullptr;
    }
    // Where the mesh has node (column, row): a row closed to one point has
    // column 0's vertex.
    const Point3* PositionAt(std::uint32_t column, std::uint32_t row) const {
        const MeshVertex* v = At(column, row);
        if (!v) v = At(0, row);
        return v ? &v->position : nullptr;
    }

private:
    struct Visited {
        bool seen = false;
        MeshVertex vertex{};
    };
    std::size_t Slot(std::uint32_t column, std::uint32_t row) const {
        return std::size_t{column} * (std::size_t{m_rows} + 1) + row;
    }
    std::uint32_t m_rows;
    std::vector<Visited> m_vertices;
};

// Precise for small angles too, where an arc cosine is not.
double Degrees(const Point3& a, const Point3& b) {
    return std::atan2(Length(Cross(a, b)), Dot(a, b)) * 180 / 3.14159265358979323846;
}

bool SamePoint(const Point3& a, const Point3& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

struct Worst {
    double degrees = 0;
    std::uint32_t column = 0;
    std::uint32_t row = 0;
    std::size_t compared = 0;
};

// Node (column, j) against node (over, j) turned back to its place, for
// every row: the same point, so the same normal. A row that closes to one
// point has the one normal of its fan, not turned.
void CompareColumns(const NodeGrid& grid, const NodeRecorder& nodes, std::uint32_t column, std::uint32_t over,
                    Worst& worst) {
    // The seam's copy stands at column 0's place.
    const double turn = (static_cast<double>(column % grid.columns) - static_cast<double>(over)) * grid.du;
    for (std::uint32_t j = 0; j <= grid.rows; ++j) {
        const MeshVertex* here = nodes.At(column, j);
        const MeshVertex* there = nodes.At(over, j);
        if (!here || !there || SamePoint(here->position, there->position)) continue;
        const Point3 back = TurnedAboutAxis(there->position, turn);
        ASSERT_LT(Length(Minus(back, here->position)), 1e-9)
            << "column " << over << " is not column " << column << " one side over, row " << j;
        const double degrees = Degrees(here->normal, TurnedAboutAxis(there->normal, turn));
        if (degrees >= worst.degrees) worst = Worst{degrees, column, j, worst.compared};
        ++worst.compared;
    }
}

NodeRecorder WalkOf(const CDomeShape& shape, const NodeGrid& grid, VertexSharing sharing) {
    NodeRecorder nodes(grid);
    MemorySink memory;
    OrderedSink sink(memory, {}, 0);
    WalkNodeMesh(shape, grid, sharing, MeshParts{}, nodes, sink);
    return nodes;
}

// The seam's column, the next one and, with texture nodes, the seam's
// copy, against the columns one side over.
TEST(SeamNormals, TheSeamsNormalsAreThoseOfTheNodesOneSideOver) {
    for (const SeamShape& named : SeamCreaseShapes()) {
        const CDomeShape& shape = named.shape;
        const NodeGrid grid = NodeGridOf(FaceGridOf(shape));
        const std::uint32_t side = shape.m_Meridian;
        for (VertexSharing sharing : {VertexSharing::Nodes, VertexSharing::TextureNodes}) {
            SCOPED_TRACE(named.name + (sharing == VertexSharing::Nodes ? ", nodes" : ", texture nodes"));
            const NodeRecorder nodes = WalkOf(shape, grid, sharing);
            Worst worst;
            CompareColumns(grid, nodes, 0, side, worst);
            CompareColumns(grid, nodes, 1, side + 1, worst);
            if (sharing == VertexSharing::TextureNodes) CompareColumns(grid, nodes, grid.columns, side, worst);
            EXPECT_GE(worst.compared, 2 * (grid.rows - 1));
            EXPECT_LT(worst.degrees, 1e-6) << "column " << worst.column << ", row " << worst.row;
        }
    }
}

// The normals of the columns on either side of the seam, between the top
// and the rim: the union's four products around the node, from the very
// nodes the mesh has around it, those across the seam included.
TEST(SeamNormals, BothSidesOfTheSeamFromTheMeshsOwnNodes) {
    for (const SeamShape& named : SeamCreaseShapes()) {
        const CDomeShape& shape = named.shape;
        const NodeGrid grid = NodeGridOf(FaceGridOf(shape));
        for (VertexSharing sharing : {VertexSharing::Nodes, VertexSharing::TextureNodes}) {
            SCOPED_TRACE(named.name + (sharing == VertexSharing::Nodes ? ", nodes" : ", texture nodes"));
            const NodeRecorder nodes = WalkOf(shape, grid, sharing);
            Worst worst;
            for (const std::uint32_t c : {grid.columns - 1, 0u})
                for (std::uint32_t j = 1; j < grid.rows; ++j) {
                    const MeshVertex* here = nodes.At(c, j);
                    const Point3* before = nodes.PositionAt((c + grid.columns - 1) % grid.columns, j);
                    const Point3* after = nodes.PositionAt((c + 1) % grid.columns, j);
                    const Point3* up = nodes.PositionAt(c, j - 1);
                    const Point3* down = nodes.PositionAt(c, j + 1);
                    ASSERT_TRUE(here && before && after && up && down) << "column " << c << ", row " << j;
                    const Point3 expected = StencilNormal(here->position, *up, *before, *after, *down);
                    const double degrees = Degrees(here->normal, expected);
                    if (degrees >= worst.degrees) worst = Worst{degrees, c, j, worst.compared};
                    ++worst.compared;
                }
            EXPECT_LT(worst.degrees, 1e-6) << "column " << worst.column << ", row " << worst.row;
        }
    }
}

}  // namespace
