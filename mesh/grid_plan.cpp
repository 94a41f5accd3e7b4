#include "mesh/grid_plan.h"

#include <algorithm>

namespace cupolith {

namespace {

std::uint64_t SectionCells(const GridPlan& grids) {
    std::uint64_t cells = 0;
    if (grids.wire) cells += std::uint64_t{grids.wire->columns} * std::max<std::uint64_t>(grids.wire->rows, 1);
    // Both sections at their largest would pass 64 bits: saturate.
    if (grids.face && __builtin_add_overflow(cells, std::uint64_t{grids.face->columns} * grids.face->rows, &cells))
        cells = UINT64_MAX;
    return cells;
}

MeshWalks WalksOf(const CDomeShape& shape, const GridPlan& grids) {
    MeshWalks walks;
    const FaceGrid faceGrid = grids.face.value_or(FaceGrid{});
    const WireGrid wireGrid = grids.wire.value_or(WireGrid{});
    walks.faceGrid = NodeGridOf(faceGrid);
    walks.wireGrid = NodeGridOf(wireGrid);
    walks.faces = grids.face && faceGrid.columns > 0 && faceGrid.rows > 0;
    const bool sameGrid = faceGrid.columns == wireGrid.columns && faceGrid.rows == wireGrid.rows;
    walks.wireOnFaces = grids.wire && walks.faces && sameGrid;
    walks.wireOwn = grids.wire && wireGrid.columns > 0 && !walks.wireOnFaces;
    if (walks.faces) walks.cells += std::uint64_t{faceGrid.columns} * faceGrid.rows;
    if (walks.wireOwn) walks.cells += std::uint64_t{wireGrid.columns} * std::max<std::uint64_t>(wireGrid.rows, 1);
    MeshParts lines;
    lines.lines = true;
    lines.mainDiagonals = shape.m_MainDiagonal != 0.0;
    lines.secondaryDiagonals = shape.m_SecondaryDiagonal != 0.0;
    walks.faceParts = walks.wireOnFaces ? lines : MeshParts{};
    walks.faceParts.triangles = true;
    walks.faceParts.normals = shape.m_Smooth != 0;
    walks.wireParts = lines;
    walks.wireParts.triangles = false;
    walks.wireParts.normals = false;
    return walks;
}

}  // namespace

GridPlan PlanGrids(const CDomeShape& shape) {
    GridPlan grids;
    if (shape.m_Wire != 0) grids.wire = WireGridOf(shape);
    if (shape.m_Face != 0) grids.face = FaceGridOf(shape);
    grids.cells = SectionCells(grids);
    grids.walks = WalksOf(shape, grids);
    return grids;
}

}  // namespace cupolith
