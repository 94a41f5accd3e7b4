/*
 * Finds the sphere that frames a mesh: its centre is the middle of the bounds, its radius the
 * distance to the farthest node or line end.
 */
#include "view/framing.h"

#include <algorithm>
#include <cmath>

#include "view/preview_mesh.h"

namespace cupolith {

ViewFraming FrameMesh(const PreviewMesh& mesh) {
    ViewFraming view;
    if (mesh.bounds.empty) {
        return view;
    }
    const PreviewBounds& b = mesh.bounds;
    view.center = {(b.min.x + b.max.x) * 0.5, (b.min.y + b.max.y) * 0.5, (b.min.z + b.max.z) * 0.5};
    view.lowest = b.min.z;
    double farthest = 0.0;
    auto reach = [&](const Point3& p) {
        const double dx = p.x - view.center.x;
        const double dy = p.y - view.center.y;
        const double dz = p.z - view.center.z;
        const double d = dx * dx + dy * dy + dz * dz;
        // An infinite distance, as from a square that overflows, would otherwise become the
        // radius.
        if (std::isfinite(d)) {
            farthest = std::max(farthest, d);
        }
    };
    for (const Point3& p : mesh.nodes) {
        reach(p);
    }
    for (const PreviewLine& line : mesh.lines) {
        reach(line.a);
        reach(line.b);
    }
    // Squares are compared and one root taken at the end; a mesh whose points all coincide gets 1,
    // not a radius of zero.
    view.radius = farthest > 0.0 ? std::sqrt(farthest) : 1.0;
    return view;
}

ViewFraming FrameDome(const CDomeShape& shape) { return FrameMesh(BuildPreviewMesh(shape)); }

}  // namespace cupolith
