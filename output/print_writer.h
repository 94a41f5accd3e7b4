// What the two print formats (STL, 3MF) share: the settings, the report,
// and the job that puts the solid and the lattice of a dome in millimetres.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "geometry/dome_shape.h"
#include "output/lattice.h"
#include "output/ordered_sink.h"
#include "output/print_mesh.h"
#include "output/print_nodes.h"
#include "output/solid_mesh.h"
#include "output/write_options.h"

namespace cupolith {

struct PrintSettings {
    double thickness = 0.02;  // the solid's wall, in dome units
    double heightMm = 100;    // the dome's height, from its lowest node to its highest
};

// WriteReport, and what the print formats add to it: `elements` counts
// triangles there.
struct PrintReport : WriteReport {
    std::uint64_t innerFaces = 0;  // the solid's inner triangles that could be compared with their outer ones
    std::uint64_t folded = 0;      // of those, turned round where the wall's offset folds over itself
};

// What the program says when the solid folds (report.folded > 0), for the
// command line and the window alike.
std::string FoldWarning(const PrintReport& report, double thickness);

// The meshes of one dome as the print formats write them: the solid when
// Face is on, the lattice when Wire is on, both in the print frame (scaled
// so that the nodes span the height asked for, the lowest on z = 0).
class PrintJob {
public:
    // Settles the grids (GridTooLarge) and counts everything in a first
    // pass over the nodes.
    PrintJob(const CDomeShape& shape, const PrintSettings& settings);

    bool face() const { return m_solid != nullptr; }
    bool wire() const { return m_lattice != nullptr; }
    const MeshTally& faceTally() const { return m_faceTally; }
    const MeshTally& wireTally() const { return m_wireTally; }
    std::uint64_t triangles() const { return m_faceTally.triangles + m_wireTally.triangles; }
    std::uint64_t leftOut() const { return m_faceTally.leftOut + m_wireTally.leftOut; }
    // Cells, for the progress.
    std::uint64_t steps() const;
    double scale() const { return m_scale; }
    double floor() const { return m_floor; }

    // Each gives its mesh to `sink` in the print frame and checks it matches
    // the first pass; `sink` reports progress and cancels.
    SolidResult BuildFace(MeshSink& target, OrderedSink& progress);
    LatticeResult BuildWire(MeshSink& target, OrderedSink& progress);

private:
    std::unique_ptr<GridNodeSource> m_faceNodes;
    std::unique_ptr<GridNodeSource> m_wireNodes;
    std::unique_ptr<SolidMesh> m_solid;
    std::unique_ptr<LatticeMesh> m_lattice;
    MeshTally m_faceTally;
    MeshTally m_wireTally;
    double m_scale = 1;
    double m_floor = 0;
};

}  // namespace cupolith
