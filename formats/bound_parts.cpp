#include "formats/bound_parts.h"

#include <algorithm>
#include <cmath>

#include "mesh/lattice.h"

namespace cupolith::bound {

namespace {

constexpr std::uint64_t kFixedText = 8192;
constexpr std::uint64_t kLinesWithTheName = 8;
// Nodes sampled along each direction of a grid.
constexpr std::uint64_t kSamplesPerSide = 64;

// Digits before the point of a magnitude, at least one.
std::uint64_t WholeDigits(double magnitude) {
    if (!(magnitude >= 10)) return 1;
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(std::floor(std::log10(magnitude))) + 1, 400);
}

// Indices 0, step, 2 step ... and the last, count, for a sample of about
// kSamplesPerSide of them.
template <typename Visit>
void Sample(std::uint64_t count, Visit visit) {
    const std::uint64_t step = std::max<std::uint64_t>(1, count / kSamplesPerSide);
    for (std::uint64_t k = 0; k < count; k += step) visit(k);
    visit(count);
}

// The largest finite coordinate on a sample of the nodes of a grid, with
// its positions computed as the writers compute them (index x step).
double LargestCoordinate(const CDomeShape& shape, std::uint64_t columns, std::uint64_t rows, double du, double dv) {
    double largest = 1.0;
    Sample(columns, [&](std::uint64_t i) {
        Sample(rows, [&](std::uint64_t j) {
            Point3 p{};
            shape.GetPoint(static_cast<double>(i) * du, static_cast<double>(j) * dv, p);
            for (double c : {p.x, p.y, p.z})
                if (std::isfinite(c)) largest = std::max(largest, std::fabs(c));
        });
    });
    return largest;
}

double LargestOf(const CDomeShape& shape, const GridPlan& grids) {
    double largest = 1.0;
    if (const auto& wire = grids.wire)
        largest = std::max(
            largest, LargestCoordinate(shape, wire->columns, wire->rows, wire->du, wire->rows == 0 ? 0.0 : wire->dv));
    if (const auto& face = grids.face; face && face->rows > 0)
        largest = std::max(largest, LargestCoordinate(shape, face->columns, face->rows, face->du, face->dv));
    return largest;
}

}  // namespace

std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

std::uint64_t Digits(std::uint64_t value) {
    std::uint64_t digits = 1;
    for (; value >= 10; value /= 10) ++digits;
    return digits;
}

NumberWidths WidthsOf(const CDomeShape& shape, const GridPlan& grids) {
    // One digit more than the sample showed.
    const double coordinate = 10 * LargestOf(shape, grids);
    // A corner's normal adds four cross products of edges no longer than
    // twice the coordinate.
    const double normal = 4 * 2 * (2 * coordinate) * (2 * coordinate);
    const std::uint64_t sign = 1;
    return {sign + WholeDigits(coordinate) + 7, sign + WholeDigits(normal) + 7,
            sign + WholeDigits(coordinate) + 1 + kObjFractionDigits,
            sign + WholeDigits(normal) + 1 + kObjFractionDigits};
}

std::uint64_t TextFrameBytes(std::string_view name) { return kFixedText + kLinesWithTheName * (name.size() + 1); }

std::uint64_t Nodes(std::uint64_t columns, std::uint64_t rows) { return Times(columns + 1, rows + 1); }

std::uint64_t SegmentsPerCell(const CDomeShape& shape) {
    return 2 + (shape.m_MainDiagonal != 0.0 ? 1 : 0) + (shape.m_SecondaryDiagonal != 0.0 ? 1 : 0);
}

std::uint64_t WireRods(const GridPlan& grids, const CDomeShape& shape) {
    return grids.wire ? Times(Nodes(grids.wire->columns, grids.wire->rows), SegmentsPerCell(shape) + 1) : 0;
}
std::uint64_t WireJoints(const GridPlan& grids) {
    return grids.wire ? Nodes(grids.wire->columns, grids.wire->rows) : 0;
}
std::uint64_t FaceNodes(const GridPlan& grids) { return grids.face ? Nodes(grids.face->columns, grids.face->rows) : 0; }
std::uint64_t FaceCells(const GridPlan& grids) { return grids.face ? Times(grids.face->columns, grids.face->rows) : 0; }

std::uint64_t PrintTriangles(const GridPlan& grids, const CDomeShape& shape) {
    const std::uint64_t columns = grids.face ? grids.face->columns : 0;
    // The rim's band, the tops' fans, and the foot's two walls and floor
    // in place of the band.
    const std::uint64_t perColumn = shape.m_Foot != 0 ? 8 : 4;
    std::uint64_t triangles = Add(Times(4, FaceCells(grids)), Times(perColumn, columns));
    triangles = Add(triangles, Times(WireRods(grids, shape), kRodTriangles));
    return Add(triangles, Times(WireJoints(grids), kJointTriangles));
}
std::uint64_t PrintVertices(const GridPlan& grids, const CDomeShape& shape) {
    std::uint64_t vertices = Add(Times(2, FaceNodes(grids)), 2);
    if (shape.m_Foot != 0 && grids.face) vertices = Add(vertices, Times(2, Add(grids.face->columns, 1)));  // the floor
    vertices = Add(vertices, Times(WireRods(grids, shape), kRodVertices));
    return Add(vertices, Times(WireJoints(grids), kJointVertices));
}

}  // namespace cupolith::bound
