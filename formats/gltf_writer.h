// NAME.glb: the dome as binary glTF 2.0. The faces are one mesh (positions,
// normals for smooth faces, texture coordinates, 32-bit indices, a
// metallic-roughness material in FaceMaterial's default colour) in the node
// NAME_Face; the wire frame is a mesh of lines in the node NAME_Wire. The
// frame is the OBJ's: right-handed, Y up, the dome as POV-Ray shows it.
//
// The description is put together by TinyGLTF; the binary data is written
// a list at a time, each list a walk of the grid in pieces, so memory stays
// small whatever the grid. A vertex carries its texture coordinate, so the
// seam's column and the apex have one vertex per texture coordinate.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/write_options.h"
#include "geometry/dome_shape.h"

namespace cupolith {

// The glTF's row of the table of formats (formats/face_format.h): its
// writer and the bound of the room NAME.glb takes, on the planned grids.
// Same rules as the OBJ's; a grid whose vertices would not fit 32-bit
// indices is refused with GridTooLarge before any file is touched.
struct PrintReport;
struct GridPlan;
PrintReport WriteGltfDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, const GridPlan& grids);
std::uint64_t GltfSizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids);

}  // namespace cupolith
