#include "output/print_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <stdexcept>

#include "output/grid_counts.h"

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
    const auto end = std::to_chars(number, number + sizeof number, thickness).ptr;
    return "the wall " + std::string(number, end) + " thick folds over itself at " + std::to_string(report.folded) +
           " of " + std::to_string(report.innerFaces) +
           " inner faces, where the surface curves more tightly than the wall is thick, or has a cusp or a jump: "
           "the solid is closed, but its wall crosses itself there; a thinner wall or a finer grid may help";
}

PrintJob::PrintJob(const CDomeShape& shape, const PrintSettings& settings) {
    if (shape.m_Face != 0) {
        const FaceGrid grid = FaceGridOf(shape);
        if (grid.columns > 0 && grid.rows > 0) {
            m_faceNodes = std::make_unique<GridNodeSource>(shape, NodeGrid{grid.columns, grid.rows, grid.du, grid.dv});
            m_solid = std::make_unique<SolidMesh>(*m_faceNodes, settings.thickness);
            m_faceTally = m_solid->Count();
        }
    }
    if (shape.m_Wire != 0) {
        const WireGrid grid = WireGridOf(shape);
        if (grid.columns > 0) {
            m_wireNodes = std::make_unique<GridNodeSource>(shape, NodeGrid{grid.columns, grid.rows, grid.du, grid.dv});
            const LatticeLayout layout{grid.meridianPeriod, grid.parallelPeriod, shape.m_MainDiagonal != 0.0,
                                       shape.m_SecondaryDiagonal != 0.0};
            m_lattice = std::make_unique<LatticeMesh>(*m_wireNodes, layout);
            m_wireTally = m_lattice->Count();
        }
    }
    const double low = std::min(m_faceTally.zMin, m_wireTally.zMin);
    const double high = std::max(m_faceTally.zMax, m_wireTally.zMax);
    // A dome without height, or without a finite node, is scaled at
    // heightMm per dome unit.
    m_scale = high > low && std::isfinite(high - low) ? settings.heightMm / (high - low) : settings.heightMm;
    m_floor = std::isfinite(low) ? low : 0;
}

std::uint64_t PrintJob::steps() const {
    std::uint64_t steps = 0;
    if (m_faceNodes) steps += std::uint64_t{m_faceNodes->columns()} * m_faceNodes->rows();
    if (m_wireNodes) steps += std::uint64_t{m_wireNodes->columns()} * std::max<std::uint32_t>(m_wireNodes->rows(), 1);
    return steps;
}

SolidResult PrintJob::BuildFace(MeshSink& target, OrderedSink& progress) {
    PrintFrame frame(target, m_scale, m_floor);
    const SolidResult result = m_solid->Build(frame, [&] { progress.CellsDone(m_faceNodes->rows()); });
    CheckSameCount(m_faceTally.triangles, result.triangles, "solid");
    return result;
}

LatticeResult PrintJob::BuildWire(MeshSink& target, OrderedSink& progress) {
    PrintFrame frame(target, m_scale, m_floor);
    const LatticeResult result =
        m_lattice->Build(frame, [&] { progress.CellsDone(std::max<std::uint32_t>(m_wireNodes->rows(), 1)); });
    CheckSameCount(m_wireTally.triangles, result.triangles, "lattice");
    return result;
}

}  // namespace cupolith
