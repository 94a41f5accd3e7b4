// The little vector arithmetic every writer needs, written once so that the
// operations (and so the bits of every written number) are the same
// wherever a difference, a cross product or a tolerance is taken.
#pragma once

#include <cmath>

#include "geometry/dome_shape.h"

namespace cupolith {

// The smallest step the union file tells apart: a normal needs a component
// above it to be usable, and a segment's ends must be further apart than it
// in some coordinate to be drawn.
inline constexpr double kSmallestStep = 0.00001;

inline Point3 Minus(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }

inline Point3 Plus(const Point3& a, const Point3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }

inline Point3 Cross(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

inline double Length(const Point3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// True when x, y and z are all finite: POV-Ray cannot read "nan" or "inf".
inline bool IsFinite(const Point3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// A normal POV-Ray can use: every component finite, one of them above
// kSmallestStep in absolute value.
inline bool IsUsableNormal(const Point3& normal) {
    if (!IsFinite(normal)) return false;
    return std::fabs(normal.x) > kSmallestStep || std::fabs(normal.y) > kSmallestStep ||
           std::fabs(normal.z) > kSmallestStep;
}

// True when a and b lie more than kSmallestStep apart in some coordinate; a
// difference that is not a number never counts as apart.
inline bool ApartInSomeCoordinate(const Point3& a, const Point3& b) {
    return std::fabs(a.x - b.x) > kSmallestStep || std::fabs(a.y - b.y) > kSmallestStep ||
           std::fabs(a.z - b.z) > kSmallestStep;
}

}  // namespace cupolith
