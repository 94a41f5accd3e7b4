// What the union and the mesh2 include files share: the lines both start
// with, the face section's guarded default and its last lines, and the
// grids, settled before any file is touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "geometry/dome_shape.h"
#include "output/grid_counts.h"
#include "output/include_sink.h"

inline constexpr std::string_view kFaceMaterialDefault =
    "#ifndef  (FaceMaterial )\n"
    "        #declare FaceMaterial = DomeDefault\n"
    "#end      \n";

inline constexpr std::string_view kFaceEnd =
    "material {FaceMaterial}\n"
    "rotate <-90, 0, 0>\n}\n";

// The grids of the sections the shape has switched on, and their cells in
// all, for the progress. Throws GridTooLarge, so that a refused grid leaves
// the folder exactly as it was.
struct SectionGrids {
    WireGrid wire{};
    FaceGrid face{};
    std::uint64_t cells = 0;
};
SectionGrids SectionGridsOf(const CDomeShape& shape);

// The file's comment line with the dome's identifier and the default
// material.
void WriteIncludeStart(IncludeSink& sink, std::string_view id);

// folder / fileName, made absolute when it can be, as the report shows it.
std::filesystem::path TargetPath(const std::filesystem::path& folder, const std::string& fileName);
