// The preview mesh: its grid is the writer's grid, node for node, and a
// grid too fine to draw is thinned along its own grid lines.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "view/preview_mesh.h"

using namespace cupolith;

namespace {

constexpr double kFullTurn = PI_LITERAL + PI_LITERAL;

bool SameBits(const Point3& a, const Point3& b) {
    return std::memcmp(&a.x, &b.x, sizeof(double)) == 0 && std::memcmp(&a.y, &b.y, sizeof(double)) == 0 &&
           std::memcmp(&a.z, &b.z, sizeof(double)) == 0;
}

// A shape off the defaults in every way that moves the nodes.
CDomeShape TwistedShape() {
    CDomeShape shape;
    shape.m_BaseIndex = 1;
    shape.m_SlopeIndex = 3;
    shape.m_WindowIndex = 2;
    shape.SelectFunctions();
    shape.m_Sides = 7;
    shape.m_Twist = 37.5;
    shape.m_Height = 0.3;
    shape.m_PerSide = 2.0;
    shape.m_Meridian = 9;
    shape.m_Parallel = 13;
    shape.m_MainMeridian = 3;
    shape.m_SecondaryMeridian = 2;
    shape.m_MainParallel = 13;
    shape.m_SecondaryParallel = 0;
    return shape;
}

// Every node is P(i du, j dv) of the kept grid lines, bit for bit.
void ExpectNodesAreGridPoints(const CDomeShape& shape, const PreviewMesh& mesh) {
    const double du = kFullTurn / static_cast<double>(mesh.columns.count);
    const double dv = 1.0 / static_cast<double>(mesh.rows.count);
    ASSERT_EQ(mesh.nodes.size(), mesh.columns.lines.size() * mesh.rows.lines.size());
    for (std::size_t a = 0; a < mesh.columns.lines.size(); ++a) {
        for (std::size_t b = 0; b < mesh.rows.lines.size(); ++b) {
            Point3 expected;
            shape.GetPoint(static_cast<double>(mesh.columns.lines[a]) * du,
                           static_cast<double>(mesh.rows.lines[b]) * dv, expected);
            ASSERT_TRUE(SameBits(mesh.nodes[mesh.NodeIndex(a, b)], expected)) << "column " << a << " row " << b;
        }
    }
}

struct LineCounts {
    std::size_t mainMeridians = 0;
    std::size_t secondaryMeridians = 0;
    std::size_t mainParallels = 0;
    std::size_t secondaryParallels = 0;
    std::size_t mainDiagonals = 0;
    std::size_t secondaryDiagonals = 0;
};

LineCounts CountLines(const PreviewMesh& mesh) {
    LineCounts n;
    for (const PreviewLine& line : mesh.lines) {
        switch (line.kind) {
            case PreviewLineKind::Meridian: ++(line.main ? n.mainMeridians : n.secondaryMeridians); break;
            case PreviewLineKind::Parallel: ++(line.main ? n.mainParallels : n.secondaryParallels); break;
            case PreviewLineKind::MainDiagonal: ++n.mainDiagonals; break;
            case PreviewLineKind::SecondaryDiagonal: ++n.secondaryDiagonals; break;
        }
    }
    return n;
}

double BadBaseX(double angle, double, double) {
    // Undefined on a band of angles, as a shape function at a singular
    // parameter is.
    return angle > 1.0 && angle < 2.0 ? std::numeric_limits<double>::quiet_NaN() : std::cos(angle);
}

}  // namespace

TEST(SampledLines, KeepsEveryStrideAndTheLastLine) {
    struct Case {
        std::uint64_t count;
        std::uint64_t stride;
        std::vector<std::uint64_t> lines;
    };
    const Case cases[] = {
        {0, 3, {}},      {1, 1, {0, 1}}, {5, 1, {0, 1, 2, 3, 4, 5}}, {9, 3, {0, 3, 6, 9}}, {10, 3, {0, 3, 6, 9, 10}},
        {4, 10, {0, 4}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(SampledLines(c.count, c.stride), c.lines) << c.count << " by " << c.stride;
    }
}

TEST(PreviewMesh, DefaultDomeHasTheWritersGridAndLattice) {
    const CDomeShape shape;
    const PreviewMesh mesh = BuildPreviewMesh(shape);
    EXPECT_FALSE(mesh.coarse);
    EXPECT_FALSE(mesh.tooLarge);
    EXPECT_EQ(mesh.skipped, 0u);
    EXPECT_EQ(mesh.columns.count, 100u);
    EXPECT_EQ(mesh.rows.count, 40u);
    EXPECT_EQ(mesh.nodes.size(), 101u * 41u);
    EXPECT_EQ(mesh.triangles.size(), 100u * 40u * 2u);  // as many as the include file's triangle lines
    EXPECT_TRUE(mesh.normals.empty());

    // Meridians 0, 5 ... 100 are main; parallels 0, 2 ... 40 are main, and
    // the segments of parallel 0 all lie on the apex and are left out.
    const LineCounts n = CountLines(mesh);
    EXPECT_EQ(n.mainMeridians, 21u * 40u);
    EXPECT_EQ(n.secondaryMeridians, 80u * 40u);
    EXPECT_EQ(n.mainParallels, 20u * 100u);
    EXPECT_EQ(n.secondaryParallels, 20u * 100u);
    EXPECT_EQ(n.mainDiagonals + n.secondaryDiagonals, 0u);
    EXPECT_EQ(mesh.mainMeridianLines, 21u);
    EXPECT_EQ(mesh.mainParallelLines, 21u);

    EXPECT_FALSE(mesh.bounds.empty);
    EXPECT_NEAR(mesh.bounds.max.z, 1.0, 1e-12);  // the apex
    EXPECT_NEAR(mesh.bounds.max.x, 1.0, 1e-9);
    EXPECT_NEAR(mesh.bounds.min.x, -1.0, 1e-6);
}

TEST(PreviewMesh, NodesAreGetPointBitForBit) {
    const CDomeShape shape = TwistedShape();
    const PreviewMesh flat = BuildPreviewMesh(shape);
    EXPECT_EQ(flat.columns.count, 63u);
    EXPECT_EQ(flat.rows.count, 13u);
    ExpectNodesAreGridPoints(shape, flat);

    CDomeShape smoothShape = shape;
    smoothShape.m_Smooth = 1;
    const PreviewMesh smooth = BuildPreviewMesh(smoothShape);
    ExpectNodesAreGridPoints(smoothShape, smooth);
}

TEST(PreviewMesh, TrianglesFollowTheFlatFacesCornerOrder) {
    const CDomeShape shape = TwistedShape();
    const PreviewMesh mesh = BuildPreviewMesh(shape);
    ASSERT_EQ(mesh.triangles.size(), 63u * 13u * 2u);
    // Cells column by column, each column from the top; (0, 1, 2) then
    // (2, 3, 0) of the corners (u, v), (u + du, v), (u + du, v + dv), (u, v + dv).
    std::size_t t = 0;
    for (std::size_t a = 0; a < 63; ++a) {
        for (std::size_t b = 0; b < 13; ++b) {
            const std::uint32_t c0 = mesh.NodeIndex(a, b), c1 = mesh.NodeIndex(a + 1, b);
            const std::uint32_t c2 = mesh.NodeIndex(a + 1, b + 1), c3 = mesh.NodeIndex(a, b + 1);
            const PreviewTriangle& first = mesh.triangles[t++];
            const PreviewTriangle& second = mesh.triangles[t++];
            ASSERT_EQ((std::array{first.a, first.b, first.c}), (std::array{c0, c1, c2}));
            ASSERT_EQ((std::array{second.a, second.b, second.c}), (std::array{c2, c3, c0}));
        }
    }
}

TEST(PreviewMesh, LatticeLinesRunBetweenLatticeNodes) {
    CDomeShape shape = TwistedShape();
    shape.m_MainDiagonal = 1.0;
    shape.m_SecondaryDiagonal = 1.0;
    // Off the count invariant: the face grid and the lattice differ, and
    // each is sampled on its own.
    shape.m_Meridian = 4;
    const PreviewMesh mesh = BuildPreviewMesh(shape);
    EXPECT_EQ(mesh.columns.count, 28u);
    EXPECT_EQ(mesh.meridians.count, 63u);
    EXPECT_EQ(mesh.parallels.count, 13u);
    const double du = kFullTurn / 63.0;
    const double dv = 1.0 / 13.0;
    auto node = [&](std::uint64_t i, std::uint64_t j) {
        Point3 p;
        shape.GetPoint(static_cast<double>(i) * du, static_cast<double>(j) * dv, p);
        return p;
    };
    // The first column's lines, in the order they are made: parallel 0 is
    // degenerate at the apex, then meridian 0 from node (0, 0) to (0, 1),
    // then the two diagonals of cell (0, 0).
    ASSERT_GE(mesh.lines.size(), 3u);
    EXPECT_EQ(mesh.lines[0].kind, PreviewLineKind::Meridian);
    EXPECT_TRUE(mesh.lines[0].main);
    EXPECT_TRUE(SameBits(mesh.lines[0].a, node(0, 0)));
    EXPECT_TRUE(SameBits(mesh.lines[0].b, node(0, 1)));
    EXPECT_EQ(mesh.lines[1].kind, PreviewLineKind::MainDiagonal);
    EXPECT_TRUE(SameBits(mesh.lines[1].b, node(1, 1)));
    EXPECT_EQ(mesh.lines[2].kind, PreviewLineKind::SecondaryDiagonal);
    EXPECT_TRUE(SameBits(mesh.lines[2].a, node(1, 0)));
    EXPECT_TRUE(SameBits(mesh.lines[2].b, node(0, 1)));

    // M1 = 3: a meridian is main exactly when its index is a multiple of 3;
    // every parallel is main (P1 = 1). 64 meridians of 13 segments, 21 main.
    const LineCounts n = CountLines(mesh);
    EXPECT_EQ(n.mainMeridians, 22u * 13u);
    EXPECT_EQ(n.secondaryMeridians, 42u * 13u);
    EXPECT_EQ(n.secondaryParallels, 0u);
    EXPECT_EQ(n.mainDiagonals, 63u * 13u);
    EXPECT_EQ(n.secondaryDiagonals, 63u * 13u);
}

TEST(PreviewMesh, SmoothNormalsPointOutOfTheDome) {
    CDomeShape shape;
    shape.m_Smooth = 1;
    const PreviewMesh mesh = BuildPreviewMesh(shape);
    ASSERT_TRUE(mesh.smooth);
    ASSERT_EQ(mesh.normals.size(), mesh.nodes.size());
    std::size_t usable = 0;
    for (std::size_t k = 0; k < mesh.nodes.size(); ++k) {
        if (!mesh.nodeNormalUsable[k]) {
            continue;
        }
        ++usable;
        const Point3& n = mesh.normals[k];
        const Point3& p = mesh.nodes[k];
        EXPECT_NEAR(n.x * n.x + n.y * n.y + n.z * n.z, 1.0, 1e-12);
        // The default dome is a hemisphere about the origin: the normal
        // points along the position.
        EXPECT_GT(n.x * p.x + n.y * p.y + n.z * p.z, 0.99) << k;
    }
    // Only the apex row, whose neighbours along it coincide, has none.
    EXPECT_EQ(usable, mesh.nodes.size() - 101u);
}

TEST(PreviewMesh, UndefinedPointsAreLeftOut) {
    CDomeShape shape;
    shape.m_pBaseX = BadBaseX;
    const PreviewMesh mesh = BuildPreviewMesh(shape);
    // Columns with 1 < i du < 2, i du = i 2 pi / 100: i = 16 ... 31, each
    // with its 40 undefined nodes below the apex (the apex is r = 0 times
    // NaN, undefined too).
    std::size_t undefinedColumns = 0;
    for (std::uint64_t i = 0; i <= 100; ++i) {
        const double u = static_cast<double>(i) * (kFullTurn / 100.0);
        undefinedColumns += (u > 1.0 && u < 2.0) ? 1 : 0;
    }
    ASSERT_EQ(undefinedColumns, 16u);
    EXPECT_EQ(mesh.skipped, 16u * 41u);
    for (const PreviewTriangle& t : mesh.triangles) {
        for (std::uint32_t k : {t.a, t.b, t.c}) {
            ASSERT_TRUE(std::isfinite(mesh.nodes[k].x)) << k;
        }
    }
    // 17 columns of cells touch an undefined node and are gone.
    EXPECT_EQ(mesh.triangles.size(), (100u - 17u) * 40u * 2u);
    for (const PreviewLine& line : mesh.lines) {
        ASSERT_TRUE(std::isfinite(line.a.x) && std::isfinite(line.b.x));
    }
    EXPECT_TRUE(std::isfinite(mesh.bounds.min.x) && std::isfinite(mesh.bounds.max.x));
}

TEST(PreviewMesh, SwitchesChooseWhatIsSampled) {
    struct Case {
        int face;
        int wire;
        bool triangles;
        bool lines;
    };
    for (const Case c : {Case{1, 0, true, false}, Case{0, 1, false, true}, Case{0, 0, false, false}}) {
        CDomeShape shape;
        shape.m_Face = c.face;
        shape.m_Wire = c.wire;
        const PreviewMesh mesh = BuildPreviewMesh(shape);
        EXPECT_EQ(!mesh.triangles.empty(), c.triangles) << c.face << c.wire;
        EXPECT_EQ(!mesh.lines.empty(), c.lines) << c.face << c.wire;
        EXPECT_EQ(mesh.bounds.empty, !c.triangles && !c.lines);
    }
}

TEST(PreviewMesh, EmptyGridsDrawNothing) {
    CDomeShape shape;
    shape.m_Parallel = 0;
    shape.m_MainParallel = 0;
    const PreviewMesh mesh = BuildPreviewMesh(shape);
    EXPECT_TRUE(mesh.triangles.empty());
    EXPECT_TRUE(mesh.lines.empty());
    EXPECT_FALSE(mesh.coarse);
}

TEST(PreviewMesh, HugeGridIsSampledAlongItsOwnLines) {
    CDomeShape shape;
    shape.m_Wire = 0;
    shape.m_Meridian = 2000;  // 10000 columns
    shape.m_Parallel = 4000;
    const PreviewMesh mesh = BuildPreviewMesh(shape, PreviewOptions{40000});
    ASSERT_TRUE(mesh.coarse);
    EXPECT_EQ(mesh.columns.count, 10000u);
    EXPECT_EQ(mesh.rows.count, 4000u);
    EXPECT_GT(mesh.columns.stride, 1u);
    EXPECT_EQ(mesh.columns.stride, mesh.rows.stride);
    const std::size_t cells = (mesh.columns.lines.size() - 1) * (mesh.rows.lines.size() - 1);
    EXPECT_LE(cells, 40000u);
    EXPECT_GT(cells, 20000u);  // not needlessly coarse
    EXPECT_EQ(mesh.triangles.size(), cells * 2);
    // Whole grid lines: the seam at a full turn and the rim are kept.
    EXPECT_EQ(mesh.columns.lines.front(), 0u);
    EXPECT_EQ(mesh.columns.lines.back(), 10000u);
    EXPECT_EQ(mesh.rows.lines.back(), 4000u);
    ExpectNodesAreGridPoints(shape, mesh);
}

TEST(PreviewMesh, CoarseLatticeKeepsTheMainLines) {
    CDomeShape shape;
    shape.m_Face = 0;
    shape.m_MainMeridian = 20;
    shape.m_SecondaryMeridian = 59;  // 6000 meridian intervals, main every 60th
    shape.m_MainParallel = 50;
    shape.m_SecondaryParallel = 59;  // 3000 rows
    const PreviewMesh mesh = BuildPreviewMesh(shape);
    ASSERT_TRUE(mesh.coarse);
    EXPECT_EQ(mesh.meridians.count, 6000u);
    EXPECT_EQ(mesh.parallels.count, 3000u);
    EXPECT_LE((mesh.meridians.lines.size() - 1) * (mesh.parallels.lines.size() - 1), 40000u);
    // The stride divides the period, so every main line is still there.
    EXPECT_EQ(60 % mesh.meridians.stride, 0u);
    EXPECT_EQ(60 % mesh.parallels.stride, 0u);
    const std::set<std::uint64_t> kept(mesh.meridians.lines.begin(), mesh.meridians.lines.end());
    for (std::uint64_t i = 0; i <= 6000; i += 60) {
        EXPECT_TRUE(kept.count(i)) << i;
    }
    const LineCounts n = CountLines(mesh);
    EXPECT_EQ(n.mainMeridians, 101u * (mesh.parallels.lines.size() - 1));
    EXPECT_GT(n.secondaryMeridians, 0u);
}

TEST(PreviewMesh, CoarseStrideBeyondThePeriodKeepsOnlyMainLines) {
    CDomeShape shape;
    shape.m_Face = 0;
    shape.m_MainMeridian = 2000;
    shape.m_SecondaryMeridian = 1;  // 20000 intervals, main every 2nd
    shape.m_MainParallel = 2000;
    shape.m_SecondaryParallel = 2;  // 6000 rows, main every 3rd
    const PreviewMesh mesh = BuildPreviewMesh(shape);
    ASSERT_TRUE(mesh.coarse);
    EXPECT_EQ(mesh.meridians.stride % 2, 0u);
    EXPECT_EQ(mesh.parallels.stride % 3, 0u);
    for (const PreviewLine& line : mesh.lines) {
        ASSERT_TRUE(line.main);
    }
}

TEST(PreviewMesh, CountsBeyond32BitsShowNothing) {
    CDomeShape shape;
    shape.m_MainMeridian = 65000;
    shape.m_SecondaryMeridian = 65000;
    shape.m_Sides = 150;
    const PreviewMesh wire = BuildPreviewMesh(shape);
    EXPECT_TRUE(wire.tooLarge);
    EXPECT_TRUE(wire.lines.empty());
    EXPECT_TRUE(wire.triangles.empty());

    // With the wire frame off the same factors are not used.
    shape.m_Wire = 0;
    const PreviewMesh face = BuildPreviewMesh(shape);
    EXPECT_FALSE(face.tooLarge);
    EXPECT_FALSE(face.triangles.empty());
}
