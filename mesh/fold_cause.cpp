#include "mesh/fold_cause.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace cupolith {

Point3 SurfaceCurve::At(double t) const {
    Point3 p;
    if (alongRow)
        shape->GetPoint(t, fixed, p);
    else
        shape->GetPoint(fixed, t, p);
    return p;
}

namespace {

// Halvings of the span: a smooth curve's gap and turn shrink by half with
// each, a jump's gap and a crease's turn stay.
constexpr int kHalvings = 16;
// The halvings, the last of them, over which a jump or a crease holds at
// least half of what it was: a smooth curve's measure falls to 1/256.
constexpr int kHeldOver = 8;

struct Span {
    double a;
    double b;
};

double Gap(const SurfaceCurve& curve, const Span& s) { return Length(Minus(curve.At(s.b), curve.At(s.a))); }

// The angle between the curve's directions at the span's two ends, each
// taken over an eighth of the span: a crease at least a quarter of the
// span from either end lies between them.
double Turn(const SurfaceCurve& curve, const Span& s) {
    const double eighth = (s.b - s.a) / 8;
    const Point3 start = Minus(curve.At(s.a + eighth), curve.At(s.a));
    const Point3 end = Minus(curve.At(s.b), curve.At(s.b - eighth));
    return std::atan2(Length(Cross(start, end)), Dot(start, end));
}

// The span narrowed kHalvings times, each time to whichever of its left
// half, middle half and right half measures the most: a point strictly
// inside the span stays at least a quarter of the span inside one of them
// (once it is an eighth inside the first span). Whether the last measure
// is at least half of the one kHeldOver halvings before, and above
// `least`. A measure that is not a number never wins nor holds.
template <class Measure>
bool HoldsWhileNarrowed(Span span, const Measure& measure, double least) {
    std::array<double, kHalvings + 1> measured{};
    measured[0] = measure(span);
    for (int k = 1; k <= kHalvings; ++k) {
        const double quarter = (span.b - span.a) / 4;
        const Span halves[3] = {
            {span.a, span.a + 2 * quarter}, {span.a + quarter, span.b - quarter}, {span.b - 2 * quarter, span.b}};
        double best = -1;
        for (const Span& half : halves) {
            const double m = measure(half);
            if (m > best) {
                best = m;
                span = half;
            }
        }
        measured[k] = best;
    }
    const double last = measured[kHalvings];
    return last > least && last >= 0.5 * measured[kHalvings - kHeldOver];
}

}  // namespace

bool StepsWithin(const SurfaceCurve& curve, double a, double b) {
    // A gap below this, in dome units, is rounding.
    constexpr double kLeastGap = 1e-12;
    return HoldsWhileNarrowed(
        Span{a, b}, [&](const Span& s) { return Gap(curve, s); }, kLeastGap);
}

bool CreasesWithin(const SurfaceCurve& curve, double a, double b) {
    constexpr double kLeastTurn = kCuspDegrees * PI_LITERAL / 180;
    return HoldsWhileNarrowed(
        Span{a, b}, [&](const Span& s) { return Turn(curve, s); }, kLeastTurn);
}

namespace {

// A crease of kCuspDegrees within a cell turns the normals of its corners,
// each taken across two cells, by about half as much; one in a cell beside
// it, by less the further it lies: below this the cell is smooth enough.
constexpr double kSmoothCellDegrees = kCuspDegrees / 4;

// No two of the normals further apart than kSmoothCellDegrees. Normals
// that are not numbers are not.
bool TurnLittle(const std::array<const Point3*, 4>& normals) {
    const double least = std::cos(kSmoothCellDegrees * PI_LITERAL / 180);
    for (std::size_t a = 0; a < normals.size(); ++a)
        for (std::size_t b = a + 1; b < normals.size(); ++b)
            if (!(Dot(*normals[a], *normals[b]) >= least)) return false;
    return true;
}

}  // namespace

FoldCause FoldCauses::Of(std::uint32_t i, std::uint32_t j, const std::array<const Point3*, 4>& normals) const {
    if (10 * std::uint64_t{j} < m_grid.rows) return FoldCause::NearApex;
    // Most folds of a fine grid lie where the surface curves smoothly: the
    // look at the surface itself, a few hundred points, is kept for cells
    // whose normals turn.
    if (TurnLittle(normals)) return FoldCause::Curvature;
    // A corner's normal comes from its neighbours a column and a row
    // either side: what lies between the columns i - 1 and i + 2 and the
    // rows j - 1 and j + 2 reaches the cell's folds. The spans looked at
    // are half a cell wider at each end, so that all of that lies an
    // eighth of the span inside; the rows' within the surface, whose slope
    // profiles need not be defined beyond it.
    const double du = m_grid.du;
    const double dv = m_grid.dv;
    const SurfaceCurve row{&m_shape, true, (j + 0.5) * dv};
    const SurfaceCurve column{&m_shape, false, (i + 0.5) * du};
    const double u0 = (i - 1.5) * du;
    const double u1 = (i + 2.5) * du;
    const double v0 = std::max(0.0, (j - 1.5) * dv);
    const double v1 = std::min(m_grid.rows * dv, (j + 2.5) * dv);
    if (StepsWithin(row, u0, u1) || StepsWithin(column, v0, v1)) return FoldCause::Jump;
    if (CreasesWithin(row, u0, u1) || CreasesWithin(column, v0, v1)) return FoldCause::Cusp;
    return FoldCause::Curvature;
}

}  // namespace cupolith
