// The include file written the plain way: every cell's corners (or smooth
// stencil) evaluated afresh with GetPoint, every line through printf's "%lf"
// in the C locale. Slow on purpose: it is the benchmark's reference, and an
// independent second writer that the fast one must match byte for byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "geometry/dome_shape.h"

namespace cupolith {

struct BaselineReport {
    bool written = false;        // false when Face and Wire are both off
    std::uint64_t elements = 0;  // triangles, cylinders and spheres written
    std::uint64_t leftOut = 0;   // elements with a number that is not finite
};

// The dome's identifier: every character but an ASCII letter, digit or
// underscore becomes one underscore (a UTF-8 sequence being one character),
// a leading digit gets an underscore in front, and an empty name is "Dome".
std::string BaselineIdentifier(std::string_view name);

// The whole text of NAME.INC for the shape's current fields, appended to
// out, or written to the open file out. Nothing is written when Face and
// Wire are both off. Throws GridTooLarge (formats/write_options.h) before
// writing anything when a count does not fit in 32 bits, and
// std::runtime_error when the file refuses a write.
BaselineReport WriteBaselineInclude(CDomeShape& shape, std::string_view name, std::string& out);
BaselineReport WriteBaselineInclude(CDomeShape& shape, std::string_view name, std::FILE* out);

}  // namespace cupolith
