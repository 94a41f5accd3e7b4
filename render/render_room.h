// How much room a render takes in its folder under the temporary folder
// (TMPDIR), estimated from above before anything is written, so that a
// folder too small is told at once instead of failing in POV-Ray minutes
// later.
#pragma once

#include <cstdint>
#include <string_view>

#include "geometry/dome_shape.h"
#include "render/povray.h"

namespace cupolith {

// The include file, the scene, POV-Ray's log, the picture and the
// picture's buffer POV-Ray keeps in a file when it is too large for its
// memory; throws GridTooLarge as the writers do. Saturates instead of
// wrapping.
std::uint64_t RenderRoomBound(const CDomeShape& shape, std::string_view name, RenderSize size);

// POV-Ray's file buffer of the picture's pixels, 0 when they stay in its
// memory.
std::uint64_t PictureBufferBound(RenderSize size);

// POV-Ray's log: its banner, its statistics and a count line per block.
std::uint64_t RenderLogBound(RenderSize size);

}  // namespace cupolith
