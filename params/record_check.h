// Checks a record against the ranges the window accepts, for records that
// come from a parameter file, which carries no checks of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "geometry/dome_shape.h"

namespace cupolith {

// The message for the first value the window would refuse at its next
// reading, e.g. "Sides must be an integer between 3 and 150", or nothing
// when every value is acceptable. Values are taken in the order in which
// the window reads its fields, so that both name the same one first. A
// number that is not finite is refused even where no range applies: the
// window could not show it as a number it would accept back.
std::optional<std::string> FirstOutOfRange(const CDomeShape& shape);

// What Save must refuse so that Load takes back what it wrote: a name with a
// line feed or longer than kMaxNameBytes (params/dome_file.h), or a value
// FirstOutOfRange names. The window and the command line save through it.
std::optional<std::string> FirstUnsavable(const CDomeShape& shape, std::string_view name);

}  // namespace cupolith
