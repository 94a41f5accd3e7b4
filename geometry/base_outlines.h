// The base outline catalogue: the horizontal cross-sections of a dome.
#pragma once

#include <array>

#include "geometry/dome_shape.h"

namespace cupolith {

struct BaseOutline {
    const char* label;
    BaseFunction x;
    BaseFunction y;
};

// Indexed by the catalogue index kept in parameter files; the one place
// where an outline's label and index are tied together.
extern const std::array<BaseOutline, 14> kBaseOutlines;

}  // namespace cupolith
