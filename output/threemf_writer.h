// NAME.3mf: the dome as a 3D Manufacturing Format package for slicers,
// through lib3mf: the solid as the object NAME_Face and the lattice as the
// object NAME_Wire (as Face and Wire ask), each with one build item, in
// millimetres. Unlike the other writers, lib3mf holds the whole model in
// memory until it writes the package.
#pragma once

#include <string_view>

#include "geometry/dome_shape.h"
#include "output/print_writer.h"
#include "output/write_options.h"

namespace cupolith {

// Same rules as WriteStlFile. lib3mf's own failures are FileErrors.
PrintReport Write3mfFile(CDomeShape& shape, std::string_view name, const WriteOptions& options,
                         const PrintSettings& settings);

}  // namespace cupolith
