// The POV-Ray include file NAME.INC: the wire frame union NAME_Wire and the
// face union NAME_Face, each with defaults a scene may override.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/write_options.h"
#include "geometry/dome_shape.h"

namespace cupolith {

// Writes NAME.INC for the shape's current fields (SelectFunctions must have
// run), as WriteDome does in the union format. Throws FileError,
// GridTooLarge or WriteCancelled; on any failure the previous file of that
// name is left as it was.
WriteReport WriteIncludeFile(CDomeShape& shape, std::string_view name, const WriteOptions& options = {});

// The union's row of the table of formats (formats/face_format.h): its
// writer and the bound of the room NAME.INC takes, on the planned grids.
struct PrintReport;
struct GridPlan;
PrintReport WriteIncludeDome(CDomeShape& shape, std::string_view name, const WriteOptions& options,
                             const GridPlan& grids);
std::uint64_t IncludeSizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids);

}  // namespace cupolith
