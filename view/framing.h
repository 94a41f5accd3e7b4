// How the dome is framed, in the picture's camera and in the preview's
// starting view alike: looking at the centre of the dome's bounding box
// from the front, raised by the elevation, far enough for a sphere of the
// given radius about that centre to fit within the half angle.
#pragma once

#include "geometry/dome_shape.h"

namespace cupolith {

struct PreviewMesh;

inline constexpr double kViewHalfAngleDegrees = 17.5;  // of the narrower side
inline constexpr double kViewElevationDegrees = 20.0;
inline constexpr double kViewMargin = 1.08;

struct ViewFraming {
    Point3 center{0, 0, 0.5};  // dome space
    double radius = 1.0;       // no drawn point is farther from the centre
    double lowest = 0.0;       // the lowest z of any drawn point
};

// The framing of a sampled dome; a mesh without a finite point gets the
// framing of the unit hemisphere.
ViewFraming FrameMesh(const PreviewMesh& mesh);
// The same for the record's current shape, sampled as the preview does.
ViewFraming FrameDome(const CDomeShape& shape);

}  // namespace cupolith
