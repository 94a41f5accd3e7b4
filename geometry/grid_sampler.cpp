#include "geometry/grid_sampler.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Rows cached at once: a few megabytes at most, whatever the grid.
constexpr std::uint32_t kMaxBlockRows = 1u << 14;

// Where each stencil point's angle and height sit in the per-column and
// per-row samples (see the running sequences in BeginColumn and FillRows).
struct StencilSlot {
    int angle;
    int height;
};
constexpr StencilSlot kStencilSlots[12] = {
    {0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2},
    {4, 3}, {4, 4}, {5, 5}, {6, 5}, {7, 6}, {7, 7},
};

}  // namespace

GridSampler::GridSampler(const CDomeShape& shape, std::uint32_t rows, double du, double dv, SampleSet set)
    : m_baseX(shape.m_pBaseX),
      m_baseY(shape.m_pBaseY),
      m_slopeRadius(shape.m_pSlopeRadius),
      m_slopeHeight(shape.m_pSlopeHeight),
      m_window(shape.m_pWindow),
      m_sides(static_cast<double>(shape.m_Sides)),
      m_parameter(shape.m_Parameter),
      m_twist(shape.m_Twist),
      m_height(shape.m_Height),
      m_perSide(shape.m_PerSide),
      m_inverse(shape.m_Inverse != 0),
      m_rows(rows),
      m_du(du),
      m_dv(dv),
      m_anglesPerColumn(set == SampleSet::Stencil ? kStencilAngles : 3),
      m_heightsPerRow(set == SampleSet::Stencil ? kStencilHeights : 2),
      m_angles{},
      m_blockCapacity(std::clamp(rows, 1u, kMaxBlockRows)) {
    m_heights.resize(static_cast<std::size_t>(m_blockCapacity) * static_cast<std::size_t>(m_heightsPerRow));
}

GridSampler::AngleSample GridSampler::SampleAngle(double u) const {
    AngleSample a;
    a.bx = m_baseX(u, m_sides, m_parameter);
    a.by = m_baseY(u, m_sides, m_parameter);
    const double w = m_window(u, m_sides, m_perSide);
    a.m = m_inverse ? 1 - (1 - w) * m_height : 1 - w * m_height;
    return a;
}

GridSampler::HeightSample GridSampler::SampleHeight(double v) const {
    HeightSample h;
    h.r = m_slopeRadius(v);
    h.h = m_slopeHeight(v);
    h.c = 1.0;
    h.s = 0.0;
    if (m_twist != 0.0) {
        const double theta = ((1.0 - v) * DEG_TO_RAD) * m_twist;
        h.c = std::cos(theta);
        h.s = std::sin(theta);
    }
    return h;
}

void GridSampler::Assemble(const AngleSample& a, const HeightSample& h, Point3& out) const {
    if (m_twist == 0.0) {
        out.x = h.r * a.bx;
        out.y = h.r * a.by;
    } else {
        out.x = (h.r * a.bx) * h.c - (h.r * a.by) * h.s;
        out.y = (h.r * a.bx) * h.s + (h.r * a.by) * h.c;
    }
    out.z = 1 - h.h * a.m;
}

void GridSampler::BeginColumn(std::uint32_t i) {
    // The running angle of the stencil: each step rounded, so the angles
    // that return to u or u + du may differ from them in the last bit.
    const double u = static_cast<double>(i) * m_du;
    double angles[kStencilAngles];
    angles[0] = u;
    angles[1] = u + m_du;
    angles[2] = angles[1] - m_du;  // corner 3 and stencil points 3, 4
    angles[3] = angles[2] + m_du;
    angles[4] = angles[3] + m_du;
    angles[5] = angles[4] - m_du;
    angles[6] = angles[5] - m_du;
    angles[7] = angles[6] - m_du;
    for (int k = 0; k < m_anglesPerColumn; ++k) m_angles[k] = SampleAngle(angles[k]);
}

void GridSampler::FillRows(std::uint32_t first) {
    const std::uint64_t end = std::max<std::uint64_t>(m_rows, std::uint64_t{first} + 1);
    m_blockFirst = first;
    m_blockRows = static_cast<std::uint32_t>(std::min<std::uint64_t>(m_blockCapacity, end - first));
    HeightSample* out = m_heights.data();
    for (std::uint64_t j = first; j < std::uint64_t{first} + m_blockRows; ++j) {
        // The running height of the stencil, as for the angles.
        const double v = static_cast<double>(j) * m_dv;
        double heights[kStencilHeights];
        heights[0] = v;
        heights[1] = v + m_dv;
        const double back = heights[1] - m_dv;
        heights[2] = back - m_dv;  // one row up, for points 4 and 5
        heights[3] = heights[2] + m_dv;
        heights[4] = heights[3] + m_dv;
        heights[5] = heights[4] + m_dv;
        heights[6] = heights[5] - m_dv;
        heights[7] = heights[6] - m_dv;
        for (int k = 0; k < m_heightsPerRow; ++k) *out++ = SampleHeight(heights[k]);
    }
}

const GridSampler::HeightSample* GridSampler::Row(std::uint32_t j) {
    if (m_blockRows == 0 || j < m_blockFirst || j - m_blockFirst >= m_blockRows) FillRows(j);
    return m_heights.data() + static_cast<std::size_t>(j - m_blockFirst) * static_cast<std::size_t>(m_heightsPerRow);
}

void GridSampler::Corners(std::uint32_t j, Point3 out[4]) {
    const HeightSample* row = Row(j);
    Assemble(m_angles[0], row[0], out[0]);
    Assemble(m_angles[1], row[0], out[1]);
    Assemble(m_angles[1], row[1], out[2]);
    Assemble(m_angles[2], row[1], out[3]);
}

void GridSampler::Stencil(std::uint32_t j, Point3 out[12]) {
    if (m_heightsPerRow != kStencilHeights) throw std::logic_error("GridSampler: made for corners only");
    const HeightSample* row = Row(j);
    for (int k = 0; k < 12; ++k) Assemble(m_angles[kStencilSlots[k].angle], row[kStencilSlots[k].height], out[k]);
}
