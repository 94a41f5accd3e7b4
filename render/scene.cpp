/*
 * Builds the POV-Ray scene that shows a dome: camera, two lights, background, checkered ground and
 * the include file's objects. RenderSceneText takes centre, radius and lowest point from FrameDome
 * and leaves the camera's placing to expressions POV-Ray evaluates. The picture's size is not
 * needed here, as the aspect comes from image_width and image_height.
 */
#include "render/scene.h"

#include <algorithm>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "text/number_format.h"
#include "view/framing.h"
#include "view/pov_space.h"

namespace cupolith {

namespace {

// The largest default radius of the wire frame's rods and joints: the
// ground plane goes this far below the lowest node.
constexpr double kWireAllowance = 0.03;

// A NaN or an infinity becomes 0, since its text would not be a number to POV-Ray.
std::string Fixed(double value) {
    char text[kFixed6MaxChars];
    char* end = WriteFixed6(text, std::isfinite(value) ? value : 0.0);
    return std::string(text, end);
}

// A point of dome space as a POV-Ray vector, where the include file's
// objects are.
std::string PovPoint(const Point3& dome) {
    const PovVector pov = ToPov(dome);
    return "<" + Fixed(pov.x) + ", " + Fixed(pov.y) + ", " + Fixed(pov.z) + ">";
}

// The identifier goes unescaped into a comment, a quoted file name and object names, so a quote, a
// blank or a line break would change the script.
bool IsIdentifier(std::string_view id) {
    if (id.empty() || (id[0] >= '0' && id[0] <= '9')) {
        return false;
    }
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

}  // namespace

std::string RenderSceneText(const CDomeShape& shape, std::string_view identifier) {
    if (!IsIdentifier(identifier)) {
        throw std::invalid_argument("Not a scene identifier: \"" + std::string(identifier) + "\"");
    }
    const std::string id(identifier);
    const ViewFraming view = FrameDome(shape);
    const double ground = view.lowest - (shape.m_Wire != 0 ? kWireAllowance : 0.0);
    const Point3 groundPoint{0, 0, ground};

    // A sphere of radius R just touches a cone of half-angle a at distance R / sin(a); kViewMargin
    // scales that. POV-Ray's camera angle is the horizontal one: at 320 x 240 Aspect is 1.33 and
    // the angle is widened through its tangent, while at 240 x 320 the width is itself the narrow
    // side. The #ifdef lines let the scene parse when the include file declares only one of the
    // two objects.
    std::ostringstream scene;
    scene << "// Cupolith: a picture of " << id << ".INC\n"
          << "#version 3.7;\n"
          << "global_settings { assumed_gamma 1.0 }\n"
          << "#include \"" << id << ".INC\"\n"
          << "\n"
          << "#declare DomeCenter = " << PovPoint(view.center) << ";\n"
          << "#declare DomeRadius = " << Fixed(view.radius) << ";\n"
          << "#declare Aspect = image_width / image_height;\n"
          << "// The narrower side of the picture spans the view angle.\n"
          << "#declare NarrowAngle = radians(" << Fixed(kViewHalfAngleDegrees) << ");\n"
          << "#declare HalfWidthAngle = (Aspect >= 1 ? atan(tan(NarrowAngle) * Aspect) : NarrowAngle);\n"
          << "#declare Elevation = radians(" << Fixed(kViewElevationDegrees) << ");\n"
          << "#declare Distance = DomeRadius * " << Fixed(kViewMargin) << " / sin(NarrowAngle);\n"
          << "camera {\n"
          << "  perspective\n"
          << "  location DomeCenter + Distance * <0, sin(Elevation), -cos(Elevation)>\n"
          << "  look_at DomeCenter\n"
          << "  right x * Aspect\n"
          << "  angle degrees(2 * HalfWidthAngle)\n"
          << "}\n"
          << "light_source { DomeCenter + DomeRadius * <-6, 10, -8> color rgb <1, 0.98, 0.94> }\n"
          << "light_source { DomeCenter + DomeRadius * <8, 4, -5> color rgb <0.35, 0.38, 0.45> shadowless }\n"
          << "background { color rgb <0.78, 0.86, 0.96> }\n"
          << "plane {\n"
          << "  y, " << Fixed(groundPoint.z) << "\n"
          << "  pigment { checker color rgb <0.86, 0.85, 0.80> color rgb <0.70, 0.69, 0.65> scale DomeRadius * 0.5 }\n"
          << "  finish { diffuse 0.8 ambient 0.15 }\n"
          << "}\n"
          << "#ifdef (" << id << "_Wire) object { " << id << "_Wire } #end\n"
          << "#ifdef (" << id << "_Face) object { " << id << "_Face } #end\n";
    return scene.str();
}

}  // namespace cupolith
