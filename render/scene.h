// The small POV-Ray scene around NAME.INC that makes the picture of a dome.
#pragma once

#include <string>
#include <string_view>

#include "geometry/dome_shape.h"

namespace cupolith {

// The scene text: the include file, a camera that frames the dome as the
// preview's default view does, two lights, a ground plane under the rim,
// and NAME_Wire and NAME_Face as the record writes them. The identifier is
// the one the include file declares (DomeIdentifier of the dome name); it
// must be made of ASCII letters, digits and underscores, else
// std::invalid_argument is thrown.
std::string RenderSceneText(const CDomeShape& shape, std::string_view identifier);

}  // namespace cupolith
