// The window profile catalogue: periodic lifts of the surface around the
// circumference, perSide times on every side of the base.
#pragma once

#include <array>

#include "geometry/dome_shape.h"

namespace cupolith {

struct WindowProfile {
    const char* label;
    WindowFunction function;
};

// Indexed by the catalogue index kept in parameter files.
extern const std::array<WindowProfile, 14> kWindowProfiles;

}  // namespace cupolith
