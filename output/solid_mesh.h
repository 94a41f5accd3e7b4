// The printable solid of the face surface: the surface itself as the outer
// skin, the same surface moved inward by the wall's thickness along the
// unit node normals as the inner skin, the rim closed by a band between the
// two and the apex closed by sharing one node on each skin (or, where the
// top is a ring, by a fan on each). Every edge is
// shared by exactly two triangles that run it in opposite directions.
//
// Where the offset folds over itself (a thickness beyond the surface's
// radius of curvature, a cusp, a jump of a window profile), an inner
// triangle turns round against its outer one: those are counted, so the
// program can say so instead of writing a silent mess.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "output/print_mesh.h"
#include "output/print_nodes.h"

namespace cupolith {

// What a first pass over the nodes finds: what a build will give, and the
// height of the nodes, from which the print's scale follows.
struct MeshTally {
    std::uint64_t vertices = 0;
    std::uint64_t triangles = 0;
    std::uint64_t leftOut = 0;  // triangles or shells with a corner that is not finite
    double zMin = std::numeric_limits<double>::infinity();
    double zMax = -std::numeric_limits<double>::infinity();

    void TakeHeight(const Point3& node) {
        if (node.z < zMin) zMin = node.z;
        if (node.z > zMax) zMax = node.z;
    }
};

struct SolidResult {
    std::uint64_t triangles = 0;
    std::uint64_t leftOut = 0;
    std::uint64_t innerFaces = 0;  // inner triangles compared with their outer ones
    std::uint64_t folded = 0;      // of those, turned round by the offset
};

class SolidMesh {
public:
    // `thickness` in dome units.
    SolidMesh(PrintNodeSource& nodes, double thickness) : m_nodes(nodes), m_thickness(thickness) {}

    // Positions only: the counts a build gives, without building.
    MeshTally Count();
    // Gives every vertex and triangle to `sink`.
    SolidResult Build(MeshSink& sink);

private:
    struct Skins {
        std::vector<PrintVertex> outer;
        std::vector<PrintVertex> inner;
        std::vector<bool> present;  // the node is writable
        std::vector<std::uint64_t> ids;
        std::vector<Point3> innerAt;  // the inner skin's points, in dome space
    };

    SolidResult Run(MeshSink& sink, bool normals, MeshTally* tally);
    void TakeColumn(MeshSink& sink, std::uint32_t column, NodeColumn nodes, Skins& skins) const;
    Point3 Inner(const PrintNode& node) const;

    PrintNodeSource& m_nodes;
    double m_thickness;
    Skins m_first;
};

}  // namespace cupolith
