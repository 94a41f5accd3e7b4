/*
 * Samples a dome record into the triangles and line segments that the preview draws.
 * BuildPreviewMesh derives the cell counts of the face grid and the wire lattice, gives up if a
 * requested one is too large, and picks strides that keep each within the cell budget. BuildFaces
 * then runs before BuildWire, because the wire can reuse the face nodes. Both add to the same
 * bounds and skipped count, and both store nodes column by column, with the row index running
 * fastest.
 */
#include "view/preview_mesh.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "geometry/point_math.h"

namespace cupolith {

namespace {

constexpr double kFullTurn = PI_LITERAL + PI_LITERAL;

// Adds the remainder's cell after dividing, so there is no a + b - 1 that could overflow. b must
// not be zero.
std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0 ? 1 : 0); }

// The divisors of n in increasing order.
std::vector<std::uint64_t> Divisors(std::uint64_t n) {
    // Each d up to the square root yields a pair, d and n / d. The partners come out in decreasing
    // order and are appended reversed: 12 gives 1, 2, 3 and 12, 6, 4, joined as 1, 2, 3, 4, 6, 12.
    // The inequality test keeps the root of a square from appearing twice.
    std::vector<std::uint64_t> low;
    std::vector<std::uint64_t> high;
    for (std::uint64_t d = 1; d * d <= n; ++d) {
        if (n % d == 0) {
            low.push_back(d);
            if (d != n / d) {
                high.push_back(n / d);
            }
        }
    }
    low.insert(low.end(), high.rbegin(), high.rend());
    return low;
}

// Rounds a stride up so that the sample keeps whole ranks: below the period
// a divisor of it (every main line stays), at or above it a multiple of it
// (only main lines are kept).
class PeriodAlignment {
public:
    explicit PeriodAlignment(std::uint64_t period)
        : m_period(std::max<std::uint64_t>(period, 1)), m_divisors(Divisors(m_period)) {}

    std::uint64_t Align(std::uint64_t stride) const {
        if (stride >= m_period) {
            // With a period of 6, a stride of 7 becomes 12: every second main line stays and no
            // secondary line does.
            return CeilDiv(stride, m_period) * m_period;
        }
        // The search always finds an entry, since the period is its own largest divisor and the
        // stride is below it. With a period of 6, a stride of 4 becomes 6, while 3 stays 3.
        return *std::lower_bound(m_divisors.begin(), m_divisors.end(), stride);
    }

private:
    std::uint64_t m_period;
    std::vector<std::uint64_t> m_divisors;
};

struct Strides {
    std::uint64_t columns = 1;
    std::uint64_t rows = 1;
};

// The smallest common stride, aligned to each axis's period, whose sample
// holds at most budget cells.
Strides ChooseStrides(std::uint64_t columns, std::uint64_t rows, std::uint64_t budget, std::uint64_t columnPeriod,
                      std::uint64_t rowPeriod) {
    // A budget of at least one cell guarantees that the search below ends: strides are capped at
    // the counts, and at that cap the sample is a single cell.
    budget = std::max<std::uint64_t>(budget, 1);
    if (columns == 0 || rows == 0 || columns * rows <= budget) {
        return {};
    }
    const PeriodAlignment alignColumns(columnPeriod);
    const PeriodAlignment alignRows(rowPeriod);
    // A common stride s divides the cell count by about s squared, so the search starts at the
    // root of the excess. For 400 x 400 cells and a budget of 40000 that is 2, and with periods of
    // 1 the 200 x 200 sample fits at once. The product is taken in floating point, and truncation
    // can only start the search lower.
    auto stride = static_cast<std::uint64_t>(
        std::sqrt(static_cast<double>(columns) * static_cast<double>(rows) / static_cast<double>(budget)));
    stride = std::max<std::uint64_t>(stride, 1);
    for (;; ++stride) {
        Strides s{std::min(alignColumns.Align(stride), columns), std::min(alignRows.Align(stride), rows)};
        // Tests the cells really sampled, rounding up because a shorter last cell still counts.
        // With a column period of 5 in the example above, the strides become 5 and 2, giving 80 x
        // 200 cells.
        if (CeilDiv(columns, s.columns) * CeilDiv(rows, s.rows) <= budget) {
            return s;
        }
    }
}

PreviewAxis MakeAxis(std::uint64_t count, std::uint64_t stride) {
    PreviewAxis axis;
    axis.count = count;
    axis.stride = stride;
    axis.lines = SampledLines(count, stride);
    return axis;
}

// The kept line indices with one more on each side, one sampled step
// beyond, for the normals at the grid's edges.
std::vector<double> PaddedPositions(const PreviewAxis& axis, double step) {
    std::vector<double> positions;
    const auto& l = axis.lines;
    positions.reserve(l.size() + 2);
    const auto first = static_cast<double>(l[1] - l[0]);
    positions.push_back(-first * step);
    for (std::uint64_t i : l) {
        positions.push_back(static_cast<double>(i) * step);
    }
    const auto last = static_cast<double>(l[l.size() - 1] + (l[l.size() - 1] - l[l.size() - 2]));
    positions.push_back(last * step);
    return positions;
}

// Nodes of a sampled grid, column by column: P(i du, j dv) for the kept i, j.
std::vector<Point3> SampleNodes(const CDomeShape& shape, const std::vector<double>& us, const std::vector<double>& vs) {
    // The order of the loops fixes the layout: node (a, b) lies at a * vs.size() + b, which
    // NodeIndex and the local accessors rely on.
    std::vector<Point3> nodes(us.size() * vs.size());
    std::size_t k = 0;
    for (double u : us) {
        for (double v : vs) {
            shape.GetPoint(u, v, nodes[k++]);
        }
    }
    return nodes;
}

std::vector<double> Positions(const PreviewAxis& axis, double step) {
    std::vector<double> positions;
    positions.reserve(axis.lines.size());
    for (std::uint64_t i : axis.lines) {
        positions.push_back(static_cast<double>(i) * step);
    }
    return positions;
}

void Extend(PreviewBounds& bounds, const Point3& p) {
    // The first point replaces the zero box; merging with it instead would pull the origin into
    // the bounds.
    if (bounds.empty) {
        bounds.min = bounds.max = p;
        bounds.empty = false;
        return;
    }
    bounds.min = {std::min(bounds.min.x, p.x), std::min(bounds.min.y, p.y), std::min(bounds.min.z, p.z)};
    bounds.max = {std::max(bounds.max.x, p.x), std::max(bounds.max.y, p.y), std::max(bounds.max.z, p.z)};
}

// The normal estimate of the smooth faces: the four cross products of the
// edges that meet at a node, summed, here over the sampled neighbours.
// Usable as the writer judges it: some component above the tolerance.
bool EstimateNormal(const Point3& c, const Point3& prevRow, const Point3& prevColumn, const Point3& nextColumn,
                    const Point3& nextRow, Point3& out) {
    const Point3 r0 = Minus(c, prevRow);
    const Point3 c0 = Minus(c, prevColumn);
    const Point3 c1 = Minus(c, nextColumn);
    const Point3 r1 = Minus(c, nextRow);
    // The operands are ordered so that all four products point the same way on a regular patch and
    // add up. Swapping one pair would make its product cancel another.
    const Point3 sum = Plus(Plus(Plus(Cross(r0, c0), Cross(c1, r0)), Cross(c0, r1)), Cross(r1, c1));
    if (!IsUsableNormal(sum)) {
        return false;
    }
    const double length = Length(sum);
    // Written as a negated comparison so that a NaN length is rejected too. On failure out stays
    // untouched, which leaves the zero vector set by BuildFaces.
    if (!(length > 0.0) || !std::isfinite(length)) {
        return false;
    }
    out = {sum.x / length, sum.y / length, sum.z / length};
    return true;
}

void BuildFaces(const CDomeShape& shape, std::uint64_t columns, std::uint64_t rows, const Strides& strides,
                PreviewMesh& mesh) {
    // The axes come first because NodeIndex takes its column length from rows.lines.
    mesh.columns = MakeAxis(columns, strides.columns);
    mesh.rows = MakeAxis(rows, strides.rows);
    mesh.smooth = shape.m_Smooth != 0;
    if (mesh.columns.lines.empty() || mesh.rows.lines.empty()) {
        return;
    }
    // Steps are those of the real grid, not of the sample, since positions are computed from real
    // line indices. This is what keeps sampled nodes on the grid's own nodes.
    const double du = kFullTurn / static_cast<double>(columns);
    const double dv = 1.0 / static_cast<double>(rows);
    const std::size_t nc = mesh.columns.lines.size();
    const std::size_t nr = mesh.rows.lines.size();

    if (mesh.smooth) {
        // One ring of extra nodes around the grid gives every node its four
        // neighbours; the inner nodes are the same products as without it.
        const std::vector<Point3> padded =
            SampleNodes(shape, PaddedPositions(mesh.columns, du), PaddedPositions(mesh.rows, dv));
        // A padded column has two more rows than a drawn one, so padded nodes need their own
        // index. Drawn node (a, b) is padded node (a + 1, b + 1).
        const std::size_t pr = nr + 2;
        auto at = [&](std::size_t a, std::size_t b) -> const Point3& { return padded[a * pr + b]; };
        mesh.nodes.resize(nc * nr);
        mesh.normals.assign(nc * nr, Point3{0, 0, 0});
        mesh.nodeNormalUsable.assign(nc * nr, false);
        for (std::size_t a = 0; a < nc; ++a) {
            for (std::size_t b = 0; b < nr; ++b) {
                const std::size_t k = mesh.NodeIndex(a, b);
                mesh.nodes[k] = at(a + 1, b + 1);
                mesh.nodeNormalUsable[k] = EstimateNormal(at(a + 1, b + 1), at(a + 1, b), at(a, b + 1),
                                                          at(a + 2, b + 1), at(a + 1, b + 2), mesh.normals[k]);
            }
        }
    } else {
        mesh.nodes = SampleNodes(shape, Positions(mesh.columns, du), Positions(mesh.rows, dv));
    }

    // Only drawn nodes are judged here; the padding ring enters neither the bounds nor the skipped
    // count. Non-finite nodes stay in the array so that indices remain valid.
    mesh.nodeFinite.resize(mesh.nodes.size());
    for (std::size_t k = 0; k < mesh.nodes.size(); ++k) {
        mesh.nodeFinite[k] = IsFinite(mesh.nodes[k]);
        if (mesh.nodeFinite[k]) {
            Extend(mesh.bounds, mesh.nodes[k]);
        } else {
            ++mesh.skipped;
        }
    }

    // Both line counts are at least 2 here, so the subtractions cannot wrap below zero.
    mesh.triangles.reserve((nc - 1) * (nr - 1) * 2);
    // One bad corner drops only the triangles that use it, so the other half of a cell can still
    // be drawn.
    auto add = [&](std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        if (mesh.nodeFinite[a] && mesh.nodeFinite[b] && mesh.nodeFinite[c]) {
            mesh.triangles.push_back({a, b, c});
        }
    };
    for (std::size_t a = 0; a + 1 < nc; ++a) {
        for (std::size_t b = 0; b + 1 < nr; ++b) {
            const std::uint32_t c0 = mesh.NodeIndex(a, b);
            const std::uint32_t c1 = mesh.NodeIndex(a + 1, b);
            const std::uint32_t c2 = mesh.NodeIndex(a + 1, b + 1);
            const std::uint32_t c3 = mesh.NodeIndex(a, b + 1);
            add(c0, c1, c2);
            add(c2, c3, c0);
        }
    }
}

void AddLine(PreviewMesh& mesh, const Point3& a, const Point3& b, PreviewLineKind kind, bool main) {
    // Segments whose ends coincide are dropped, as happens where a whole parallel shrinks to one
    // point.
    if (IsFinite(a) && IsFinite(b) && ApartInSomeCoordinate(a, b)) {
        mesh.lines.push_back({a, b, kind, main});
    }
}

void BuildWire(const CDomeShape& shape, std::uint64_t columns, std::uint64_t rows, std::uint64_t columnPeriod,
               std::uint64_t rowPeriod, const Strides& strides, PreviewMesh& mesh) {
    mesh.meridians = MakeAxis(columns, strides.columns);
    mesh.parallels = MakeAxis(rows, strides.rows);
    if (mesh.meridians.lines.empty() || mesh.parallels.lines.empty()) {
        return;
    }
    const double du = kFullTurn / static_cast<double>(columns);
    const double dv = 1.0 / static_cast<double>(rows);
    const std::vector<std::uint64_t>& is = mesh.meridians.lines;
    const std::vector<std::uint64_t>& js = mesh.parallels.lines;
    const std::size_t nr = js.size();

    // The face nodes serve when the lattice is the face grid, sampled alike.
    const bool shared = !mesh.nodes.empty() && mesh.columns.count == columns && mesh.rows.count == rows &&
                        mesh.columns.stride == strides.columns && mesh.rows.stride == strides.rows;
    std::vector<Point3> own;
    // Shared nodes were already entered in the bounds and the skipped count by BuildFaces; going
    // through them again would count each non-finite one twice.
    if (!shared) {
        own = SampleNodes(shape, Positions(mesh.meridians, du), Positions(mesh.parallels, dv));
        for (const Point3& p : own) {
            if (IsFinite(p)) {
                Extend(mesh.bounds, p);
            } else {
                ++mesh.skipped;
            }
        }
    }
    const std::vector<Point3>& nodes = shared ? mesh.nodes : own;
    auto at = [&](std::size_t a, std::size_t b) -> const Point3& { return nodes[a * nr + b]; };

    mesh.mainMeridianLines = static_cast<std::uint64_t>(
        std::count_if(is.begin(), is.end(), [&](std::uint64_t i) { return i % columnPeriod == 0; }));
    mesh.mainParallelLines = static_cast<std::uint64_t>(
        std::count_if(js.begin(), js.end(), [&](std::uint64_t j) { return j % rowPeriod == 0; }));

    const bool mainDiagonal = shape.m_MainDiagonal != 0.0;
    const bool secondaryDiagonal = shape.m_SecondaryDiagonal != 0.0;
    for (std::size_t a = 0; a < is.size(); ++a) {
        // Rank is decided by the real line index, not by the position in the sample, so it holds
        // for any stride.
        const bool meridianMain = is[a] % columnPeriod == 0;
        for (std::size_t b = 0; b < nr; ++b) {
            const bool parallelMain = js[b] % rowPeriod == 0;
            // Each node adds the segments towards its next column and next row, so every edge is
            // added once. The bounds checks leave the last column with meridian segments only and
            // the last row with parallel segments only.
            if (a + 1 < is.size()) {
                AddLine(mesh, at(a, b), at(a + 1, b), PreviewLineKind::Parallel, parallelMain);
            }
            if (b + 1 < nr) {
                AddLine(mesh, at(a, b), at(a, b + 1), PreviewLineKind::Meridian, meridianMain);
            }
            if (a + 1 < is.size() && b + 1 < nr) {
                if (mainDiagonal) {
                    AddLine(mesh, at(a, b), at(a + 1, b + 1), PreviewLineKind::MainDiagonal, false);
                }
                if (secondaryDiagonal) {
                    AddLine(mesh, at(a + 1, b), at(a, b + 1), PreviewLineKind::SecondaryDiagonal, false);
                }
            }
        }
    }
}

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

}  // namespace

std::vector<std::uint64_t> SampledLines(std::uint64_t count, std::uint64_t stride) {
    std::vector<std::uint64_t> lines;
    if (count == 0) {
        return lines;
    }
    stride = std::max<std::uint64_t>(stride, 1);
    lines.reserve(CeilDiv(count, stride) + 1);
    // The loop stops before count, so the last line is pushed exactly once even when the stride
    // divides it: 10 cells at stride 4 give 0, 4, 8, 10, and 8 cells give 0, 4, 8.
    for (std::uint64_t i = 0; i < count; i += stride) {
        lines.push_back(i);
    }
    lines.push_back(count);
    return lines;
}

PreviewMesh BuildPreviewMesh(const CDomeShape& shape, const PreviewOptions& options) {
    PreviewMesh mesh;
    const std::uint64_t sides = shape.m_Sides;
    const std::uint64_t faceColumns = std::uint64_t{shape.m_Meridian} * sides;
    const std::uint64_t faceRows = shape.m_Parallel;
    // A main line and the secondary lines up to the next one make a period, so main lines sit at
    // its multiples: with 2 secondary lines, at 0, 3, 6.
    const std::uint64_t meridianPeriod = std::uint64_t{shape.m_SecondaryMeridian} + 1;
    const std::uint64_t parallelPeriod = std::uint64_t{shape.m_SecondaryParallel} + 1;
    // Each factor is below 2^32, so the product of the first two fits in 64
    // bits; the third is only multiplied while the result stays in 32.
    std::uint64_t wireColumns = std::uint64_t{shape.m_MainMeridian} * meridianPeriod;
    // The order of the tests matters: the multiplication by sides runs only once the first product
    // is known to fit in 32 bits.
    const bool wireColumnsFit = wireColumns <= kMax32 && wireColumns * sides <= kMax32;
    // Zero columns make ChooseStrides return strides of 1 before it multiplies. This case goes on
    // past the size check when the wire is switched off, so an oversized lattice that is not drawn
    // does not hide the faces.
    wireColumns = wireColumnsFit ? wireColumns * sides : 0;
    const std::uint64_t wireRows = std::uint64_t{shape.m_MainParallel} * parallelPeriod;

    const bool wire = shape.m_Wire != 0;
    const bool face = shape.m_Face != 0;
    const bool wireFits = wireColumnsFit && wireRows <= kMax32;
    const bool faceFits = faceColumns <= kMax32;
    // The writer refuses such a record whole, so nothing is shown of it.
    mesh.tooLarge = (wire && !wireFits) || (face && !faceFits);
    if (mesh.tooLarge) {
        return mesh;
    }

    const Strides wireStrides =
        ChooseStrides(wireColumns, wireRows, options.cellBudget, meridianPeriod, parallelPeriod);
    if (face) {
        // Under the count invariant the lattice is the face grid: sample
        // both alike so the lines lie on the drawn faces' edges.
        const bool sameGrid = wire && faceColumns == wireColumns && faceRows == wireRows;
        // Faces alone have no main lines to preserve, hence periods of 1. On a shared grid that
        // could pick other strides than the wire's, for example 2 against 5, and BuildWire could
        // then not reuse the nodes.
        const Strides faceStrides =
            sameGrid ? wireStrides : ChooseStrides(faceColumns, faceRows, options.cellBudget, 1, 1);
        BuildFaces(shape, faceColumns, faceRows, faceStrides, mesh);
        mesh.coarse = mesh.coarse || faceStrides.columns > 1 || faceStrides.rows > 1;
    }
    if (wire) {
        BuildWire(shape, wireColumns, wireRows, meridianPeriod, parallelPeriod, wireStrides, mesh);
        mesh.coarse = mesh.coarse || wireStrides.columns > 1 || wireStrides.rows > 1;
    }
    return mesh;
}

}  // namespace cupolith
