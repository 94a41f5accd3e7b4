// NAME.stl: the dome as a binary STL file for slicers, the solid and the
// lattice (as Face and Wire ask) in one list of triangles, in millimetres.
#pragma once

#include <string_view>

#include "formats/print_writer.h"
#include "formats/write_options.h"
#include "geometry/dome_shape.h"

namespace cupolith {

// Same rules as the include file: nothing written with Face and Wire both
// off, GridTooLarge before any file is touched (also for more triangles
// than STL can count), the previous file kept on any failure.
PrintReport WriteStlFile(CDomeShape& shape, std::string_view name, const WriteOptions& options,
                         const PrintSettings& settings);

}  // namespace cupolith
