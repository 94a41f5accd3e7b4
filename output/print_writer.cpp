/*
 * Turns a dome into a print file in two passes over its nodes: the first counts triangles and
 * finds the height range, the second builds the meshes in millimetres. WritePrintFile sets the
 * order: grids settled, Count, the format's callback with its builds, then the commit. The job
 * carries grids, tallies, scale and floor between these steps, so BuildFace and BuildWire depend
 * on Count having run.
 */
#include "output/print_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "output/atomic_file.h"
#include "output/dome_identifier.h"
#include "output/dome_writer.h"
#include "output/file_frame.h"
#include "output/size_bound.h"

namespace cupolith {

namespace {

// A second pass that gives other counts than the first would write a file
// that lies about itself: never.
void CheckSameCount(std::uint64_t counted, std::uint64_t built, const char* what) {
    if (counted != built)
        throw std::logic_error(std::string("the ") + what + " gave another number of triangles than counted");
}

}  // namespace

std::string FoldWarning(const PrintReport& report, double thickness) {
    char number[64];
    // Gives the shortest decimal that reads back as the same double, so 0.02 stays 0.02. to_chars
    // adds no terminating zero, hence the string made from two pointers below.
    const auto end = std::to_chars(number, number + sizeof number, thickness).ptr;
    return "the wall " + std::string(number, end) + " thick folds over itself at " + std::to_string(report.folded) +
           " of " + std::to_string(report.innerFaces) +
           " inner faces, where the surface curves more tightly than the wall is thick, or has a cusp or a jump: "
           "the solid is closed, but its wall crosses itself there; a thinner wall or a finer grid may help";
}

PrintJob::PrintJob(const CDomeShape& shape, const PrintSettings& settings) : m_shape(shape), m_settings(settings) {
    if (shape.m_Face != 0) {
        const FaceGrid grid = FaceGridOf(shape);
        if (grid.columns > 0 && grid.rows > 0) m_faceGrid = grid;
    }
    if (shape.m_Wire != 0) {
        const WireGrid grid = WireGridOf(shape);
        if (grid.columns > 0) m_wireGrid = grid;
    }
}

std::uint64_t PrintJob::cells() const {
    std::uint64_t cells = 0;
    if (m_faceGrid) cells += std::uint64_t{m_faceGrid->columns} * m_faceGrid->rows;
    // A wire grid without rows counts as one row: a 40 x 20 face and a 10 x 0 wire make 800 + 10
    // cells, doubled to 1620 for the counting and the building pass.
    if (m_wireGrid) cells += std::uint64_t{m_wireGrid->columns} * std::max<std::uint32_t>(m_wireGrid->rows, 1);
    return 2 * cells;
}

// The node sources keep a reference to `progress`, so it must outlive the later builds too.
void PrintJob::Count(OrderedSink& progress) {
    if (m_faceGrid) {
        const FaceGrid& g = *m_faceGrid;
        m_faceNodes = std::make_unique<NodeMeshSource>(m_shape, NodeGrid{g.columns, g.rows, g.du, g.dv}, progress);
        m_solid = std::make_unique<SolidMesh>(*m_faceNodes, m_settings.thickness);
        m_faceTally = m_solid->Count();
    }
    if (m_wireGrid) {
        const WireGrid& g = *m_wireGrid;
        m_wireNodes = std::make_unique<NodeMeshSource>(m_shape, NodeGrid{g.columns, g.rows, g.du, g.dv}, progress);
        const LatticeLayout layout{g.meridianPeriod, g.parallelPeriod, m_shape.m_MainDiagonal != 0.0,
                                   m_shape.m_SecondaryDiagonal != 0.0};
        m_lattice = std::make_unique<LatticeMesh>(*m_wireNodes, layout);
        m_wireTally = m_lattice->Count();
    }
    // Face and wire share one scale and floor, or they would not line up. Nodes from z 0.2 to 0.7
    // with heightMm 100 give a scale of 100 / 0.5 = 200.
    const double low = std::min(m_faceTally.zMin, m_wireTally.zMin);
    const double high = std::max(m_faceTally.zMax, m_wireTally.zMax);
    // A dome without height, or without a writable node, is scaled at
    // heightMm per dome unit.
    m_scale = high > low && std::isfinite(high - low) ? m_settings.heightMm / (high - low) : m_settings.heightMm;
    m_floor = std::isfinite(low) ? low : 0;
}

PrintReport WritePrintFile(const CDomeShape& shape, std::string_view name, const WriteOptions& options,
                           const PrintSettings& settings, FaceFormat format, const PrintContents& contents) {
    PrintReport report;
    if (shape.m_Face == 0 && shape.m_Wire == 0) return report;
    PrintJob job(shape, settings);
    const std::string id = DomeIdentifier(name);
    // The room is asked for before anything is written, as every format does.
    AtomicFile file(DomeFilePath(name, options.folder, format), DiskSpaceBound(shape, name, format));
    OrderedSink sink(file, options.progress, job.cells());
    job.Count(sink);
    report.elements = contents(job, id, sink, file, report);
    sink.Finish();
    // An exception before this line, such as a count mismatch in a build, skips the commit.
    file.Commit();

    report.written = true;
    report.path = file.target();
    report.leftOut = job.leftOut();
    return report;
}

// Needs Face on and Count done, since m_solid is null otherwise. With scale 200 and floor 0.2, the
// frame passes dome point (1, 0.5, 0.7) on as (200, -100, 100).
SolidResult PrintJob::BuildFace(MeshSink& target) {
    PrintFrame frame(target, m_scale, m_floor);
    const SolidResult result = m_solid->Build(frame);
    CheckSameCount(m_faceTally.triangles, result.triangles, "solid");
    return result;
}

LatticeResult PrintJob::BuildWire(MeshSink& target) {
    PrintFrame frame(target, m_scale, m_floor);
    const LatticeResult result = m_lattice->Build(frame);
    CheckSameCount(m_wireTally.triangles, result.triangles, "lattice");
    return result;
}

}  // namespace cupolith
