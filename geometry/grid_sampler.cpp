#include "geometry/grid_sampler.h"

#include <algorithm>
#include <stdexcept>

namespace cupolith {

namespace {

// Rows past the table are sampled this many at a time: enough to spread
// the refill over many cells, small enough to keep per thread.
constexpr std::uint32_t kBlockRows = 256;

// Where each stencil point's angle and height sit in the per-column and
// per-row samples (see the running sequences in BeginColumn and SampleRow).
struct StencilSlot {
    int angle;
    int height;
};
constexpr StencilSlot kStencilSlots[12] = {
    {0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {3, 2}, {4, 3}, {4, 4}, {5, 5}, {6, 5}, {7, 6}, {7, 7},
};

int HeightsPerRow(SampleSet set) { return set == SampleSet::Stencil ? GridSampler::kStencilHeights : 2; }

// The running height of the stencil: each step rounded, so the heights
// that return to v or v + dv may differ from them in the last bit.
void SampleRow(const SurfaceTerms& terms, std::uint64_t j, double dv, int count, HeightSample* out) {
    const double v = static_cast<double>(j) * dv;
    double heights[GridSampler::kStencilHeights];
    heights[0] = v;
    heights[1] = v + dv;
    const double back = heights[1] - dv;
    heights[2] = back - dv;  // one row up, for points 4 and 5
    heights[3] = heights[2] + dv;
    heights[4] = heights[3] + dv;
    heights[5] = heights[4] + dv;
    heights[6] = heights[5] - dv;
    heights[7] = heights[6] - dv;
    for (int k = 0; k < count; ++k) out[k] = terms.AtHeight(heights[k]);
}

}  // namespace

RowTable::RowTable(const CDomeShape& shape, std::uint32_t rows, double dv, SampleSet set)
    : m_rows(std::min(rows, kMaxRows)), m_heightsPerRow(HeightsPerRow(set)) {
    const SurfaceTerms terms(shape);
    m_heights.resize(static_cast<std::size_t>(m_rows) * static_cast<std::size_t>(m_heightsPerRow));
    for (std::uint32_t j = 0; j < m_rows; ++j)
        SampleRow(terms, j, dv, m_heightsPerRow, m_heights.data() + std::size_t{j} * std::size_t(m_heightsPerRow));
}

GridSampler::GridSampler(const CDomeShape& shape, std::uint32_t rows, double du, double dv, SampleSet set)
    : GridSampler(shape, std::make_unique<const RowTable>(shape, rows, dv, set), nullptr, du, dv, set) {}

GridSampler::GridSampler(const CDomeShape& shape, const RowTable& table, double du, double dv, SampleSet set)
    : GridSampler(shape, nullptr, &table, du, dv, set) {}

GridSampler::GridSampler(const CDomeShape& shape, std::unique_ptr<const RowTable> own, const RowTable* shared,
                         double du, double dv, SampleSet set)
    : m_terms(shape),
      m_du(du),
      m_dv(dv),
      m_anglesPerColumn(set == SampleSet::Stencil ? kStencilAngles : 3),
      m_heightsPerRow(HeightsPerRow(set)),
      m_ownTable(std::move(own)),
      m_table(m_ownTable ? m_ownTable.get() : shared),
      m_angles{} {
    if (m_table->heightsPerRow() != m_heightsPerRow) throw std::logic_error("GridSampler: table of another set");
}

void GridSampler::Assemble(const AngleSample& a, const HeightSample& h, Point3& out) const {
    out = SurfacePoint(a, h, m_terms.twisted);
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
    for (int k = 0; k < m_anglesPerColumn; ++k) m_angles[k] = m_terms.AtAngle(angles[k]);
}

void GridSampler::FillBlock(std::uint32_t first) {
    m_block.resize(std::size_t{kBlockRows} * static_cast<std::size_t>(m_heightsPerRow));
    m_blockFirst = first;
    // A block runs to the last row a 32-bit index can name, and no further.
    m_blockRows =
        static_cast<std::uint32_t>(std::min<std::uint64_t>(kBlockRows, std::uint64_t{UINT32_MAX} - first + 1));
    HeightSample* out = m_block.data();
    for (std::uint64_t j = first; j < std::uint64_t{first} + m_blockRows; ++j) {
        SampleRow(m_terms, j, m_dv, m_heightsPerRow, out);
        out += m_heightsPerRow;
    }
}

const HeightSample* GridSampler::Row(std::uint32_t j) {
    if (j < m_table->rows()) return m_table->Row(j);
    if (m_blockRows == 0 || j < m_blockFirst || j - m_blockFirst >= m_blockRows) FillBlock(j);
    return m_block.data() + static_cast<std::size_t>(j - m_blockFirst) * static_cast<std::size_t>(m_heightsPerRow);
}

void GridSampler::Corners(std::uint32_t j, Point3 out[4]) {
    const HeightSample* row = Row(j);
    Assemble(m_angles[0], row[0], out[0]);
    Assemble(m_angles[1], row[0], out[1]);
    Assemble(m_angles[1], row[1], out[2]);
    Assemble(m_angles[2], row[1], out[3]);
}

Point3 GridSampler::Node(std::uint32_t j) {
    Point3 out;
    Assemble(m_angles[0], Row(j)[0], out);
    return out;
}

void GridSampler::Stencil(std::uint32_t j, Point3 out[12]) {
    if (m_heightsPerRow != kStencilHeights) throw std::logic_error("GridSampler: made for corners only");
    const HeightSample* row = Row(j);
    for (int k = 0; k < 12; ++k) Assemble(m_angles[kStencilSlots[k].angle], row[kStencilSlots[k].height], out[k]);
}

}  // namespace cupolith
