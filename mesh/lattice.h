// The printable lattice of the wire frame: every rod a closed prism along a
// grid line, every joint a closed low-poly sphere at a node, with the radii
// the include file declares by default. Each rod and each joint is a shell
// of its own; slicers merge overlapping shells. Like the wire frame, a rod
// whose ends lie within 0.00001 of each other in every coordinate is left
// out; unlike it, each distinct node has one joint (the apex and the seam's
// nodes once).
#pragma once

#include <cstdint>

#include "mesh/print_mesh.h"
#include "mesh/print_nodes.h"
#include "mesh/solid_mesh.h"

namespace cupolith {

// In dome units: the defaults of MainMeridianRadius ... SpherempRadius.
struct LatticeRadii {
    double meridian[2];  // main, secondary
    double parallel[2];
    double mainDiagonal;
    double secondaryDiagonal;
    double joint[4];  // by node class: SphereMP, SpheremP, SphereMp, Spheremp
};
inline constexpr LatticeRadii kLatticeRadii{{.03, .02}, {.02, .01}, .005, .005, {.03, .02, .03, .02}};

// The ranks and diagonals of the wire frame.
struct LatticeLayout {
    std::uint64_t meridianPeriod;  // m_SecondaryMeridian + 1
    std::uint64_t parallelPeriod;  // m_SecondaryParallel + 1
    bool mainDiagonal;
    bool secondaryDiagonal;
};

// The shells' sizes, for counts.
inline constexpr int kPrismSides = 6;
inline constexpr std::uint64_t kRodVertices = 2 * kPrismSides;
inline constexpr std::uint64_t kRodTriangles = 2 * kPrismSides + 2 * (kPrismSides - 2);
inline constexpr std::uint64_t kJointVertices = 12;  // an icosahedron
inline constexpr std::uint64_t kJointTriangles = 20;

struct LatticeResult {
    std::uint64_t triangles = 0;
    std::uint64_t rods = 0;
    std::uint64_t joints = 0;
    std::uint64_t leftOut = 0;        // rods and joints with a node that is not finite
    std::uint64_t edgesOnTheBed = 0;  // counted once for each triangle, when built
};

// Built a chunk of columns at a time, as the solid is.
class LatticeMesh {
public:
    explicit LatticeMesh(const LatticeLayout& layout) : m_layout(layout) {}

    // The chunk's share of the lattice, in the order of the whole: each of
    // its columns' joints and meridian rods, then the rods between it and
    // the column before; after the last column, the seam's rods. Without a
    // sink it only counts; with a tally it takes the joints' heights and
    // every vertex's.
    LatticeResult Build(const ColumnChunk& chunk, MeshSink* sink, MeshTally* tally) const;

private:
    LatticeLayout m_layout;
};

// The shells themselves, in dome space.
void AddRod(MeshSink& sink, const Point3& a, const Point3& b, double radius);
void AddJoint(MeshSink& sink, const Point3& centre, double radius);

}  // namespace cupolith
