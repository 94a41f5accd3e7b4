/*
 * Holds the orbiting view and turns dome points into pixels. The state is a framing, two angles in
 * degrees and a zoom factor. Frame replaces only the framing, while Orbit, Zoom and Reset change
 * the rest. A Projection works out its eye, axes and focal length once, in its constructor, so it
 * must be built again after the camera or the image size changes.
 */
#include "view/orbit_camera.h"

#include <algorithm>
#include <cmath>

namespace cupolith {

namespace {

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
constexpr double kZoomPerStep = 0.9;
constexpr double kFarthestZoom = 8.0;

double Dot(const PovVector& a, const PovVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

PovVector Cross(const PovVector& a, const PovVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

PovVector Normalized(const PovVector& v) {
    const double length = std::sqrt(Dot(v, v));
    return length > 0.0 ? PovVector{v.x / length, v.y / length, v.z / length} : PovVector{0, 0, 1};
}

// A sphere of radius r touches a cone of half angle h when its centre is r / sin(h) from the tip.
// With the margin that is about 3.59 r.
double FramingDistance(const ViewFraming& framing) {
    return framing.radius * kViewMargin / std::sin(kViewHalfAngleDegrees * kRadiansPerDegree);
}

}  // namespace

void OrbitCamera::Frame(const ViewFraming& framing) { m_framing = framing; }

void OrbitCamera::Reset() {
    m_yaw = 0.0;
    m_pitch = kViewElevationDegrees;
    m_zoom = 1.0;
}

void OrbitCamera::Orbit(double dxPixels, double dyPixels) {
    m_yaw = std::fmod(m_yaw - dxPixels * kDegreesPerPixel, 360.0);
    // Stopping short of 90 degrees keeps the view direction off the vertical, where the cross
    // product behind m_right would vanish.
    m_pitch = std::clamp(m_pitch + dyPixels * kDegreesPerPixel, kMinPitchDegrees, kMaxPitchDegrees);
}

void OrbitCamera::Zoom(double steps) {
    // Outside the bounding sphere every drawn point stays in front of the
    // camera, so nothing needs clipping.
    const double closest = 1.02 * std::sin(kViewHalfAngleDegrees * kRadiansPerDegree) / kViewMargin;
    // The closest factor cancels the margin and sine of FramingDistance, leaving 1.02 radii. Steps
    // compound: three of them scale the distance by 0.729.
    m_zoom = std::clamp(m_zoom * std::pow(kZoomPerStep, steps), closest, kFarthestZoom);
}

double OrbitCamera::Distance() const { return FramingDistance(m_framing) * m_zoom; }

OrbitCamera::Projection::Projection(const OrbitCamera& camera, int width, int height) {
    const double yaw = camera.m_yaw * kRadiansPerDegree;
    const double pitch = camera.m_pitch * kRadiansPerDegree;
    const double distance = camera.Distance();
    const PovVector target = ToPov(camera.m_framing.center);
    const PovVector offset{std::sin(yaw) * std::cos(pitch), std::sin(pitch), -std::cos(yaw) * std::cos(pitch)};
    m_eye = {target.x + distance * offset.x, target.y + distance * offset.y, target.z + distance * offset.z};
    m_forward = {-offset.x, -offset.y, -offset.z};
    // POV-Ray's space is left-handed: right = up x forward keeps +x to the
    // right of the starting view, as in the render.
    m_right = Normalized(Cross(PovVector{0, 1, 0}, m_forward));
    m_up = Cross(m_forward, m_right);
    const double narrower = std::max(1, std::min(width, height));
    m_focal = narrower * 0.5 / std::tan(kViewHalfAngleDegrees * kRadiansPerDegree);
    m_cx = width * 0.5;
    m_cy = height * 0.5;
    m_near = distance * 1e-3;
}

ScreenPoint OrbitCamera::Projection::Project(const Point3& dome) const {
    const PovVector p = ToPov(dome);
    const PovVector d{p.x - m_eye.x, p.y - m_eye.y, p.z - m_eye.z};
    const double depth = Dot(d, m_forward);
    const double scale = m_focal / depth;
    // Screen y grows downwards, hence the minus. The position means something only for a positive
    // depth, so callers compare the returned depth with NearDepth.
    return {m_cx + Dot(d, m_right) * scale, m_cy - Dot(d, m_up) * scale, depth};
}

PovVector OrbitCamera::Projection::ToCamera(const Point3& domeDirection) const {
    const PovVector v = ToPov(domeDirection);
    return {Dot(v, m_right), Dot(v, m_up), Dot(v, m_forward)};
}

}  // namespace cupolith
