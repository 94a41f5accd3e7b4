// The solid and the lattice of a dome in millimetres, as the print formats
// build them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "geometry/dome_shape.h"
#include "mesh/grid_counts.h"
#include "mesh/grid_plan.h"
#include "mesh/lattice.h"
#include "mesh/piece_pipeline.h"
#include "mesh/print_mesh.h"
#include "mesh/print_nodes.h"
#include "mesh/solid_mesh.h"
#include "text/ordered_sink.h"

namespace cupolith {

struct PrintSettings {
    double thickness = 0.02;  // the solid's wall, in dome units
    double heightMm = 100;    // the print's height, from its lowest vertex to its highest
    bool foot = false;        // the solid stands on a foot (solid_mesh.h)
};

// The meshes of one dome as the print formats write them: the solid when
// Face is on, the lattice when Wire is on, both in the print frame (scaled
// so that their vertices span the height asked for, the lowest on z = 0).
// With a foot, the solid's rim is carried down to a floor a wall's
// thickness below every other vertex of both meshes, which is then the
// lowest: where the rim touches the plane of the lowest point (at a few
// nodes, as most rims that stand on points do) a floor in that plane would
// leave walls of no height there, whose triangles have no area.
// Each mesh takes two walks over its nodes: one to count, one to build.
// Both cut the columns into chunks whose nodes the job's threads evaluate
// and build apart, and take them back in order on the caller's thread,
// where the progress is counted.
//
// A format with a parallel build: after Count, BuildFace(consumer) and
// BuildWire(consumer) fill the consumer's pieces (print_mesh.h) on worker
// threads, a chunk of columns each, and hand them to its Take, one at a
// time and in the mesh's order, on the caller's thread; they return once
// every piece is taken, and an exception from Take stops the build and
// leaves BuildFace or BuildWire. Each mesh numbers
// its vertices from 0, as one pass over the mesh would, and a triangle may
// use vertices of earlier pieces, never of later ones. A format that lists
// the vertices before the triangles keeps the two apart in its pieces.
class PrintJob {
public:
    // The meshes of the plan's grids that have cells. `threads` as
    // WriteOptions::threads; `holds` the format's numbers (none: every
    // writable node is written).
    PrintJob(const CDomeShape& shape, const GridPlan& grids, const PrintSettings& settings, unsigned threads = 1,
             NumberRule holds = nullptr);

    // The threads of the walks, the caller's included, as the thread policy
    // makes them of the request; what else the write runs beside the build
    // (the 3MF's deflate) runs on the same.
    unsigned threads() const { return m_threads; }

    // The cells of both walks, for the progress.
    std::uint64_t cells() const;

    // The first walk, whose cells `progress` counts. A node the format's
    // numbers do not hold in the print frame (the frame's scale is set by
    // every writable node) is left out of both walks, counted.
    void Count(OrderedSink& progress);
    bool face() const { return m_solid != nullptr; }
    bool wire() const { return m_lattice != nullptr; }
    const MeshTally& faceTally() const { return m_faceTally; }
    const MeshTally& wireTally() const { return m_wireTally; }
    std::uint64_t triangles() const { return m_faceTally.triangles + m_wireTally.triangles; }
    std::uint64_t leftOut() const { return m_faceTally.leftOut + m_wireTally.leftOut; }
    // The print frame, once counted.
    const PrintSpace& space() const { return m_space; }

    // The second walk: each gives its mesh, in the print frame, to the
    // consumer's pieces, and checks that it matches the count.
    SolidResult BuildFace(PieceConsumer& consumer);
    LatticeResult BuildWire(PieceConsumer& consumer);
    // The same on the caller's thread alone, into a sink that numbers the
    // vertices from 0 in the order it takes them.
    SolidResult BuildFace(MeshSink& target);
    LatticeResult BuildWire(MeshSink& target);

private:
    // A mesh's count: the first sets its nodes' heights for the scale; a
    // later one takes only the nodes held, and counts no cells.
    void CountFace(bool first);
    void CountWire(bool first);
    SolidResult BuildFaceOn(unsigned threads, PieceConsumer& consumer);
    LatticeResult BuildWireOn(unsigned threads, PieceConsumer& consumer);

    const CDomeShape& m_shape;
    PrintSettings m_settings;
    unsigned m_threads;
    NumberRule m_holds;
    HeldNodes m_faceHeld;  // the nodes both walks of each mesh take
    HeldNodes m_wireHeld;
    std::optional<FaceGrid> m_faceGrid;
    std::optional<WireGrid> m_wireGrid;
    OrderedSink* m_progress = nullptr;  // Count's, where both walks count their cells
    std::unique_ptr<SolidMesh> m_solid;
    std::unique_ptr<LatticeMesh> m_lattice;
    MeshTally m_faceTally;
    MeshTally m_wireTally;
    // Each mesh's first vertex in each chunk, from the count: the build
    // evaluates its chunks' nodes apart, and a rod's vertices depend on
    // whether its ends are apart.
    std::vector<std::uint64_t> m_faceStarts;
    std::vector<std::uint64_t> m_wireStarts;
    // The most triangles one chunk gives, from the count: what the chunks
    // of the build may keep in flight follows.
    std::uint64_t m_faceMostTriangles = 0;
    std::uint64_t m_wireMostTriangles = 0;
    PrintSpace m_space;
};

}  // namespace cupolith
