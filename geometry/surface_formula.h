// The surface's arithmetic, from the record's values to a point of dome
// space. GetPoint evaluates it at one (u, v); the grid sampler
// (geometry/grid_sampler.h) takes the angle's and the height's samples once
// per column and row and puts every point of the grid together from them.
// Both go through these functions, so both give every coordinate the same
// bits, NaN patterns included.
//
// Inline, in a header: the sampler assembles each point of a grid through
// SurfacePoint, a handful of multiplications, and a call for each point
// makes it some 40% slower at a grid's corners.
#pragma once

#include <cmath>

#include "geometry/dome_shape.h"

namespace cupolith {

// What a point takes from its angle u: the base outline and the window
// factor.
struct AngleSample {
    double bx;
    double by;
    double m;
};

// What a point takes from its height v: the slope profiles, and the cosine
// and sine of the twist (1 and 0 where the dome is not twisted).
struct HeightSample {
    double r;  // slope radius
    double h;  // slope height
    double c;
    double s;
};

// Whether the point is turned: by a twist that is not exactly 0 (NaN too).
inline bool IsTwisted(double twist) { return twist != 0.0; }

// The window factor from the window function's value w.
inline double WindowFactor(double w, double height, bool inverse) {
    return inverse ? 1 - (1 - w) * height : 1 - w * height;
}

// The height's sample from the slope radius r and height h at v.
inline HeightSample HeightSampleAt(double v, double r, double h, double twist) {
    HeightSample sample{r, h, 1.0, 0.0};
    if (IsTwisted(twist)) {
        // The full twist at the top, none at the rim.
        const double theta = ((1.0 - v) * DEG_TO_RAD) * twist;
        sample.c = std::cos(theta);
        sample.s = std::sin(theta);
    }
    return sample;
}

// The record's values that the surface reads, the sides as a double: what
// the sampler keeps of the record.
struct SurfaceTerms {
    explicit SurfaceTerms(const CDomeShape& shape)
        : baseX(shape.m_pBaseX),
          baseY(shape.m_pBaseY),
          window(shape.m_pWindow),
          slopeRadius(shape.m_pSlopeRadius),
          slopeHeight(shape.m_pSlopeHeight),
          sides(static_cast<double>(shape.m_Sides)),
          parameter(shape.m_Parameter),
          twist(shape.m_Twist),
          height(shape.m_Height),
          perSide(shape.m_PerSide),
          inverse(shape.m_Inverse != 0),
          twisted(IsTwisted(shape.m_Twist)) {}

    AngleSample AtAngle(double u) const {
        return {baseX(u, sides, parameter), baseY(u, sides, parameter),
                WindowFactor(window(u, sides, perSide), height, inverse)};
    }

    HeightSample AtHeight(double v) const {
        const double r = slopeRadius(v);
        return HeightSampleAt(v, r, slopeHeight(v), twist);
    }

    BaseFunction baseX;
    BaseFunction baseY;
    WindowFunction window;
    SlopeFunction slopeRadius;
    SlopeFunction slopeHeight;
    double sides;
    double parameter;
    double twist;
    double height;
    double perSide;
    bool inverse;
    bool twisted;
};

// The point: the base point scaled by the slope radius and turned by the
// twist counter-clockwise, at the height the slope and the window give.
// Untwisted, the point is not turned at all: a turn by 0 would change the
// sign of a zero and spread a NaN or an infinity into the other coordinate.
inline Point3 SurfacePoint(const AngleSample& a, const HeightSample& h, bool twisted) {
    Point3 out;
    if (!twisted) {
        out.x = h.r * a.bx;
        out.y = h.r * a.by;
    } else {
        out.x = (h.r * a.bx) * h.c - (h.r * a.by) * h.s;
        out.y = (h.r * a.bx) * h.s + (h.r * a.by) * h.c;
    }
    out.z = 1 - h.h * a.m;
    return out;
}

}  // namespace cupolith
