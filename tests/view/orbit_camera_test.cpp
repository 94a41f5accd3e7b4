// The preview's camera sees the dome as POV-Ray's camera in the picture's
// scene does: dome z up, dome +x to the right, dome +y towards the viewer.
#include <gtest/gtest.h>

#include <cmath>

#include "view/orbit_camera.h"

using namespace cupolith;

namespace {

ViewFraming UnitFraming() {
    ViewFraming framing;
    framing.center = {0, 0, 0.5};
    framing.radius = 1.0;
    return framing;
}

}  // namespace

TEST(OrbitCamera, StartsFacingTheDomeAsTheRenderDoes) {
    OrbitCamera camera;
    camera.Frame(UnitFraming());
    const OrbitCamera::Projection view(camera, 400, 300);
    const ScreenPoint centre = view.Project({0, 0, 0.5});
    EXPECT_NEAR(centre.x, 200.0, 1e-9);
    EXPECT_NEAR(centre.y, 150.0, 1e-9);
    EXPECT_GT(view.Project({0.5, 0, 0.5}).x, centre.x + 10);           // +x to the right
    EXPECT_LT(view.Project({0, 0, 1.0}).y, centre.y - 10);             // +z up
    EXPECT_LT(view.Project({0, 0.5, 0.5}).depth, centre.depth - 0.4);  // +y nearer
    // Seen from above: the dome's top is nearer than its centre.
    EXPECT_LT(view.Project({0, 0, 1.0}).depth, centre.depth);
}

TEST(OrbitCamera, TheFramedSphereFitsTheNarrowerSide) {
    OrbitCamera camera;
    camera.Frame(UnitFraming());
    for (const auto& [width, height] : {std::pair{400, 300}, std::pair{300, 400}}) {
        const OrbitCamera::Projection view(camera, width, height);
        for (int k = 0; k < 360; k += 5) {
            const double a = k * 3.14159265358979 / 180.0;
            // Great circles of the bounding sphere, across and along the view.
            for (const Point3& p : {Point3{std::cos(a), 0, 0.5 + std::sin(a)},
                                    Point3{0, std::cos(a), 0.5 + std::sin(a)}, Point3{std::cos(a), std::sin(a), 0.5}}) {
                const ScreenPoint s = view.Project(p);
                EXPECT_GT(s.x, 0.0);
                EXPECT_LT(s.x, width);
                EXPECT_GT(s.y, 0.0);
                EXPECT_LT(s.y, height);
            }
        }
    }
}

TEST(OrbitCamera, DragTurnsTiltsWithinLimitsAndZoomStaysOutside) {
    OrbitCamera camera;
    camera.Frame(UnitFraming());
    camera.Orbit(10, 0);
    EXPECT_DOUBLE_EQ(camera.YawDegrees(), -10 * OrbitCamera::kDegreesPerPixel);
    camera.Orbit(0, 10000);
    EXPECT_EQ(camera.PitchDegrees(), OrbitCamera::kMaxPitchDegrees);
    camera.Orbit(0, -10000);
    EXPECT_EQ(camera.PitchDegrees(), OrbitCamera::kMinPitchDegrees);

    const double start = camera.Distance();
    camera.Zoom(1);
    EXPECT_LT(camera.Distance(), start);
    camera.Zoom(1000);
    EXPECT_GT(camera.Distance(), 1.0);  // never inside the bounding sphere
    const OrbitCamera::Projection close(camera, 100, 100);
    EXPECT_GT(close.Project({0, 0, 1.5}).depth, 0.0);
    camera.Zoom(-1000);
    EXPECT_LT(camera.Distance(), 10 * start);

    camera.Reset();
    EXPECT_EQ(camera.YawDegrees(), 0.0);
    EXPECT_EQ(camera.PitchDegrees(), kViewElevationDegrees);
    EXPECT_DOUBLE_EQ(camera.Distance(), start);
}
