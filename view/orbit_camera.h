// The preview's point of view: a camera circling the dome's centre, in
// POV-Ray's orientation (the dome's z axis up, its +y towards the starting
// view), so that the preview shows the dome as a render will.
#pragma once

#include "geometry/dome_shape.h"
#include "view/framing.h"
#include "view/pov_space.h"

namespace cupolith {

// A point seen by the camera: screen position in pixels and the depth
// along the view direction (positive in front of the camera).
struct ScreenPoint {
    double x;
    double y;
    double depth;
};

class OrbitCamera {
public:
    static constexpr double kMinPitchDegrees = -85.0;
    static constexpr double kMaxPitchDegrees = 85.0;
    static constexpr double kDegreesPerPixel = 0.4;

    // Aims at a new dome, keeping the user's angles and zoom.
    void Frame(const ViewFraming& framing);
    // Back to the starting view of the framed dome.
    void Reset();
    // A mouse drag by so many pixels: across turns about the vertical
    // axis, up and down tilts, within the pitch limits.
    void Orbit(double dxPixels, double dyPixels);
    // Wheel steps: positive zooms in. The camera stays outside the dome's
    // bounding sphere.
    void Zoom(double steps);

    double YawDegrees() const { return m_yaw; }
    double PitchDegrees() const { return m_pitch; }
    double Distance() const;

    // The projection for an image of this size; the narrower side spans
    // the framing's view angle.
    class Projection {
    public:
        Projection(const OrbitCamera& camera, int width, int height);
        ScreenPoint Project(const Point3& dome) const;
        // A direction of dome space in the camera's axes (right, up, forward).
        PovVector ToCamera(const Point3& domeDirection) const;
        // Points closer than this to the camera are not drawn.
        double NearDepth() const { return m_near; }

    private:
        PovVector m_eye{};
        PovVector m_right{};
        PovVector m_up{};
        PovVector m_forward{};
        double m_focal = 1.0;
        double m_cx = 0.0;
        double m_cy = 0.0;
        double m_near = 1e-6;
    };

private:
    ViewFraming m_framing{};
    double m_yaw = 0.0;
    double m_pitch = kViewElevationDegrees;
    double m_zoom = 1.0;  // the distance's factor over the framing distance
};

}  // namespace cupolith
