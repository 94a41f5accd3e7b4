#include "geometry/dome_shape.h"

#include "geometry/base_outlines.h"
#include "geometry/slope_profiles.h"
#include "geometry/surface_formula.h"
#include "geometry/window_profiles.h"

namespace cupolith {

CDomeShape::CDomeShape()
    : m_pBaseX(nullptr),
      m_pBaseY(nullptr),
      m_Sides(5),
      m_Parameter(1.0),
      m_pSlopeRadius(nullptr),
      m_pSlopeHeight(nullptr),
      m_Twist(0.0),
      m_pWindow(nullptr),
      m_Height(0.5),
      m_PerSide(1.0),
      m_Inverse(0),
      m_MeridianStart(0.0),
      m_MeridianEnd(360.0),
      m_Meridian(20),  // the totals of the factors below (params/grid_rules.h)
      m_ParallelStart(0.0),
      m_ParallelEnd(1.0),
      m_Parallel(40),
      m_Wire(1),
      m_MainMeridian(4),
      m_SecondaryMeridian(4),
      m_MainParallel(20),
      m_SecondaryParallel(1),
      m_MainDiagonal(0.0),
      m_SecondaryDiagonal(0.0),
      m_Face(1),
      m_Smooth(0),
      m_BaseIndex(4),
      m_SlopeIndex(0),
      m_WindowIndex(6),
      m_Thickness(0.02),
      m_SizeMm(100.0),
      m_Foot(0),
      m_Stencil{},
      m_Normal{},
      m_Corner{} {
    SelectFunctions();
}

void CDomeShape::GetPoint(double u, double v, Point3& out) const {
    // The shape functions straight from the record, in this order: with a
    // copy of the record's values (SurfaceTerms) GetPoint measured up to a
    // tenth slower, with the calls in another order up to two fifths.
    const double sides = static_cast<double>(m_Sides);
    const double bx = m_pBaseX(u, sides, m_Parameter);
    const double by = m_pBaseY(u, sides, m_Parameter);
    const double r = m_pSlopeRadius(v);
    const double w = m_pWindow(u, sides, m_PerSide);
    const double h = m_pSlopeHeight(v);
    out = SurfacePoint({bx, by, WindowFactor(w, m_Height, m_Inverse != 0)}, HeightSampleAt(v, r, h, m_Twist),
                       IsTwisted(m_Twist));
}

void CDomeShape::ComputeCorners(double u, double v, double du, double dv) {
    GetPoint(u, v, m_Corner[0]);
    const double u1 = u + du;
    GetPoint(u1, v, m_Corner[1]);
    const double v1 = v + dv;
    GetPoint(u1, v1, m_Corner[2]);
    // Not simplified to u: (u + du) - du can differ from it in the last bit, which could show in
    // the written coordinates.
    GetPoint(u1 - du, v1, m_Corner[3]);
}

void CDomeShape::SelectFunctions() {
    // Indices are compared as unsigned, so a negative one is out of range.
    const auto base = static_cast<std::uint32_t>(m_BaseIndex);
    // -1 becomes 4294967295 and fails the test; the slots then keep what they had, null if never
    // set.
    if (base < kBaseOutlines.size()) {
        m_pBaseX = kBaseOutlines[base].x;
        m_pBaseY = kBaseOutlines[base].y;
    }
    const auto slope = static_cast<std::uint32_t>(m_SlopeIndex);
    if (slope < kSlopeProfiles.size()) {
        m_pSlopeRadius = kSlopeProfiles[slope].radius;
        m_pSlopeHeight = kSlopeProfiles[slope].height;
    }
    const auto window = static_cast<std::uint32_t>(m_WindowIndex);
    if (window < kWindowProfiles.size()) {
        m_pWindow = kWindowProfiles[window].function;
    }
}

}  // namespace cupolith
