// What the union and the mesh2 include files share: the face section's
// guarded default and last lines, and the making of the file around the
// sections each format writes.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

#include "formats/bound_parts.h"
#include "formats/face_format.h"
#include "formats/write_options.h"
#include "geometry/dome_shape.h"
#include "mesh/grid_plan.h"
#include "text/ordered_sink.h"

namespace cupolith {

inline constexpr std::string_view kFaceMaterialDefault =
    "#ifndef  (FaceMaterial )\n"
    "        #declare FaceMaterial = DomeDefault\n"
    "#end      \n";

inline constexpr std::string_view kFaceEnd =
    "material {FaceMaterial}\n"
    "rotate <-90, 0, 0>\n}\n";

// Writes NAME.INC whole on the planned grids: creates the file, writes its
// comment line and the default material, has `sections` write the wire
// frame and the faces the plan has, and puts the file in place. `sections`
// returns the elements it counted itself, beyond those the sink counted.
// Nothing is touched when Face and Wire are both off, nor when the
// format's bound of the room it takes (size_bound.h) exceeds what the disk
// has (NoRoomError).
using SectionWriter =
    std::function<std::uint64_t(OrderedSink& sink, const std::string& id, const std::filesystem::path& target)>;
WriteReport WriteIncludeWith(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format,
                             const GridPlan& grids, const SectionWriter& sections);

// The room NAME.INC takes but for its face section, the union's and the
// mesh2's alike: the fixed lines, those with the name, and the wire union.
std::uint64_t IncludeBoundBesideFaces(const CDomeShape& shape, std::string_view name, const GridPlan& grids,
                                      const bound::NumberWidths& widths);

}  // namespace cupolith
