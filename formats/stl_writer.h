// NAME.stl: the dome as a binary STL file for slicers, the solid and the
// lattice (as Face and Wire ask) in one list of triangles, in millimetres.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/print_writer.h"
#include "formats/write_options.h"
#include "geometry/dome_shape.h"

namespace cupolith {

// The STL's row of the table of formats (formats/face_format.h): its writer,
// the wall and size from the shape's m_Thickness and m_SizeMm, and the
// bound of the room NAME.stl takes, on the planned grids. Same rules as
// the include file: nothing written with Face and Wire both off,
// GridTooLarge before any file is touched (also for more triangles than
// STL can count), the previous file kept on any failure.
PrintReport WriteStlDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, const GridPlan& grids);
std::uint64_t StlSizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids);

}  // namespace cupolith
