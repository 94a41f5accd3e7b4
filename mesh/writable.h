// What a dome file can hold: POV-Ray reads neither "nan" nor "inf", and no
// number of more than 248 digits before the point ("String too long"), so a
// point beyond either is left out of every format, and counted, as the
// union has always done with points that are not finite.
#pragma once

#include <cmath>

#include "geometry/dome_shape.h"
#include "geometry/point_math.h"

namespace cupolith {

// 10^248 has 249 digits before the point.
inline constexpr double kLargestWritable = 1e248;

inline bool IsWritable(double value) { return std::fabs(value) < kLargestWritable; }

// Finite, and every coordinate short enough for POV-Ray.
inline bool IsWritable(const Point3& point) {
    return IsWritable(point.x) && IsWritable(point.y) && IsWritable(point.z);
}

// A normal the union writes as such: usable, and every component short
// enough for POV-Ray; any other makes its triangle a plain one.
inline bool IsWritableNormal(const Point3& normal) { return IsUsableNormal(normal) && IsWritable(normal); }

}  // namespace cupolith
