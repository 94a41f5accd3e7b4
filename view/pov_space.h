// POV-Ray's space and the one turn that takes the dome into it.
//
// The dome is designed with z up; POV-Ray has y up, and the include file
// turns its objects by "rotate <-90, 0, 0>". The picture's scene, the
// preview's camera and every file that wants y up use this same turn.
#pragma once

#include "geometry/dome_shape.h"

namespace cupolith {

// A vector in POV-Ray's space: x right, y up, z away from the start view.
struct PovVector {
    double x;
    double y;
    double z;
};

// A point or direction of dome space after "rotate <-90, 0, 0>": a quarter
// turn about x, (x, y, z) -> (x, z, -y), a rotation and not a mirror.
inline PovVector ToPov(const Point3& dome) { return {dome.x, dome.z, -dome.y}; }

}  // namespace cupolith
