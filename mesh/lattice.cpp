#include "mesh/lattice.h"

#include <array>
#include <cmath>
#include <optional>

#include "geometry/point_math.h"

namespace cupolith {

namespace {

Point3 Times(double k, const Point3& a) { return {k * a.x, k * a.y, k * a.z}; }
Point3 Unit(const Point3& a) { return Times(1.0 / std::sqrt(Dot(a, a)), a); }

// The unit icosahedron: its twelve corners and its twenty faces, each turned
// to face outward. Worked out once, from the corners alone.
struct Icosahedron {
    std::array<Point3, 12> corner;
    std::array<std::array<int, 3>, 20> face;

    Icosahedron() {
        const double phi = (1 + std::sqrt(5.0)) / 2;
        int k = 0;
        for (double a : {-1.0, 1.0})
            for (double b : {-phi, phi}) {
                corner[k++] = Unit({0, a, b});
                corner[k++] = Unit({a, b, 0});
                corner[k++] = Unit({b, 0, a});
            }
        // Neighbouring corners are the nearest ones: faces are the triples of
        // mutual neighbours.
        auto squared = [&](int a, int b) { return Dot(Minus(corner[a], corner[b]), Minus(corner[a], corner[b])); };
        double nearest = 4;
        for (int j = 1; j < 12; ++j) nearest = std::fmin(nearest, squared(0, j));
        auto neighbours = [&](int a, int b) { return std::fabs(squared(a, b) - nearest) < 1e-9; };
        int f = 0;
        for (int a = 0; a < 12; ++a)
            for (int b = a + 1; b < 12; ++b)
                for (int c = b + 1; c < 12; ++c) {
                    if (!neighbours(a, b) || !neighbours(b, c) || !neighbours(a, c)) continue;
                    const Point3 n = Cross(Minus(corner[b], corner[a]), Minus(corner[c], corner[a]));
                    face[f++] = Dot(n, corner[a]) > 0 ? std::array<int, 3>{a, b, c} : std::array<int, 3>{a, c, b};
                }
    }
};

const Icosahedron& UnitIcosahedron() {
    static const Icosahedron shape;
    return shape;
}

// The prism's corners round its axis, cosine and sine: worked out once,
// with the very expressions a rod would use, so every rod has their bits.
struct PrismAngles {
    double cosine[kPrismSides];
    double sine[kPrismSides];

    PrismAngles() {
        for (int m = 0; m < kPrismSides; ++m) {
            const double angle = 2 * M_PI * m / kPrismSides;
            cosine[m] = std::cos(angle);
            sine[m] = std::sin(angle);
        }
    }
};

const PrismAngles& UnitPrism() {
    static const PrismAngles angles;
    return angles;
}

// A built shell's way to its sink, counting its edges on the bed.
class BedWatch : public MeshSink {
public:
    BedWatch(MeshSink& target, std::uint64_t& edges) : m_target(target), m_edges(edges) {}
    PrintVertex Vertex(const Point3& position) override { return m_target.Vertex(position); }
    void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) override {
        m_target.Triangle(a, b, c);
        m_edges += EdgesOnTheBed(a, b, c);
    }

private:
    MeshSink& m_target;
    std::uint64_t& m_edges;
};

}  // namespace

void AddJoint(MeshSink& sink, const Point3& centre, double radius) {
    const Icosahedron& shape = UnitIcosahedron();
    PrintVertex v[12];
    for (int k = 0; k < 12; ++k) v[k] = sink.Vertex(Plus(centre, Times(radius, shape.corner[k])));
    for (const auto& f : shape.face) sink.Triangle(v[f[0]], v[f[1]], v[f[2]]);
}

void AddRod(MeshSink& sink, const Point3& a, const Point3& b, double radius) {
    const Point3 axis = Unit(Minus(b, a));
    // Any direction across the axis: the coordinate axis least along it.
    const Point3 away = std::fabs(axis.x) <= std::fabs(axis.y) && std::fabs(axis.x) <= std::fabs(axis.z)
                            ? Point3{1, 0, 0}
                            : (std::fabs(axis.y) <= std::fabs(axis.z) ? Point3{0, 1, 0} : Point3{0, 0, 1});
    const Point3 e1 = Unit(Cross(axis, away));
    const Point3 e2 = Cross(axis, e1);  // e1, e2, axis right-handed
    const PrismAngles& prism = UnitPrism();
    PrintVertex ringA[kPrismSides];
    PrintVertex ringB[kPrismSides];
    for (int m = 0; m < kPrismSides; ++m) {
        const Point3 out = Plus(Times(radius * prism.cosine[m], e1), Times(radius * prism.sine[m], e2));
        ringA[m] = sink.Vertex(Plus(a, out));
        ringB[m] = sink.Vertex(Plus(b, out));
    }
    for (int m = 0; m < kPrismSides; ++m) {
        const int n = (m + 1) % kPrismSides;
        sink.Triangle(ringA[m], ringA[n], ringB[n]);
        sink.Triangle(ringA[m], ringB[n], ringB[m]);
    }
    for (int m = 1; m + 1 < kPrismSides; ++m) {
        sink.Triangle(ringB[0], ringB[m], ringB[m + 1]);  // facing along the axis
        sink.Triangle(ringA[0], ringA[m + 1], ringA[m]);  // facing back
    }
}

LatticeResult LatticeMesh::Build(const ColumnChunk& chunk, MeshSink* sink, MeshTally* tally) const {
    LatticeResult result;
    // A count with a tally takes every vertex's height, as a build would
    // place it.
    std::optional<VertexTally> heights;
    if (!sink && tally) sink = &heights.emplace(*tally);
    std::optional<BedWatch> watch;
    if (sink && !tally) sink = &watch.emplace(*sink, result.edgesOnTheBed);
    const std::uint32_t rows = chunk.rows;
    const std::uint64_t columnPeriod = m_layout.meridianPeriod;
    const std::uint64_t rowPeriod = m_layout.parallelPeriod;
    const NodeColumn zero = chunk.Zero();
    auto rod = [&](const PrintNode& from, const PrintNode& to, double radius) {
        const Point3& a = from.position;
        const Point3& b = to.position;
        if (from.id == kNoVertex || to.id == kNoVertex) {
            ++result.leftOut;
            return;
        }
        if (!ApartInSomeCoordinate(a, b)) return;  // the wire frame's test
        ++result.rods;
        if (sink) AddRod(*sink, a, b, radius);
    };
    auto column = [&](std::uint32_t i, NodeColumn nodes) {
        const int secondaryMeridian = i % columnPeriod != 0 ? 1 : 0;
        for (std::uint32_t j = 0; j < nodes.size(); ++j) {
            const Point3& p = nodes[j].position;
            if (i > 0 && nodes[j].id != kNoVertex && nodes[j].id == zero[j].id) continue;  // the apex: one joint
            if (nodes[j].id == kNoVertex) {
                ++result.leftOut;
                continue;
            }
            if (tally) tally->TakeNode(p);
            ++result.joints;
            const int nodeClass = 2 * (j % rowPeriod != 0 ? 1 : 0) + secondaryMeridian;
            if (sink) AddJoint(*sink, p, kLatticeRadii.joint[nodeClass]);
        }
        for (std::uint32_t j = 0; j < rows; ++j) rod(nodes[j], nodes[j + 1], kLatticeRadii.meridian[secondaryMeridian]);
    };
    auto pair = [&](NodeColumn left, NodeColumn right) {
        for (std::uint32_t j = 0; j <= rows; ++j) {
            rod(left[j], right[j], kLatticeRadii.parallel[j % rowPeriod != 0 ? 1 : 0]);
            if (j == rows) break;
            if (m_layout.mainDiagonal) rod(left[j], right[j + 1], kLatticeRadii.mainDiagonal);
            if (m_layout.secondaryDiagonal) rod(right[j], left[j + 1], kLatticeRadii.secondaryDiagonal);
        }
    };
    for (std::uint32_t i = chunk.first; i < chunk.first + chunk.count; ++i) {
        column(i, chunk.Column(i));
        if (i > 0) pair(chunk.Column(i - 1), chunk.Column(i));
    }
    if (chunk.Last()) pair(chunk.Column(chunk.columns - 1), zero);
    result.triangles = result.rods * kRodTriangles + result.joints * kJointTriangles;
    return result;
}

}  // namespace cupolith
