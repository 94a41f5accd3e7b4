// How much room a dome's file takes on the disk, estimated from above
// before anything is written, so that a disk too small is told at once
// instead of being filled for minutes: per format, from the grid counts
// and the longest line each kind of element can have. Each format's bound
// is beside its writer (the table of formats names it); what they share is
// in formats/bound_parts.h.
#pragma once

#include <cstdint>
#include <string_view>

#include "formats/face_format.h"
#include "geometry/dome_shape.h"

namespace cupolith {

// The bytes of the file and of whatever else is written while it is made
// (the 3MF's triangles a second time), in every format: the format's own
// bound; throws GridTooLarge as the writers do. Nothing when Face and Wire
// are both off. Saturates instead of wrapping.
std::uint64_t DiskSpaceBound(const CDomeShape& shape, std::string_view name, FaceFormat format);
// The same on grids planned already (mesh/grid_plan.h), as a writer has them.
std::uint64_t DiskSpaceBound(const CDomeShape& shape, std::string_view name, FaceFormat format, const GridPlan& grids);

// A PNG picture of the size, 16-bit RGBA stored without compression: no
// POV-Ray picture is larger.
std::uint64_t PngBound(int width, int height);

}  // namespace cupolith
