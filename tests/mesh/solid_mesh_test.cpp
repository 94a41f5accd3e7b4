// The printable solid, read back from the STL file and checked by
// tests/support/solid_check.h: closed and oriented, the volume of the wall,
// the wall's thickness, the folds where the offset turns over, the scale.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "formats/dome_writer.h"
#include "geometry/dome_shape.h"
#include "io/file_error.h"
#include "io/memory_sink.h"
#include "mesh/grid_counts.h"
#include "mesh/grid_plan.h"
#include "mesh/print_job.h"
#include "tests/support/full_disk.h"
#include "tests/support/include_test_support.h"
#include "tests/support/solid_check.h"

using namespace cupolith;

namespace {

// Face only, so that the file holds the solid alone.
CDomeShape FaceOnly(std::uint32_t meridian = 20, std::uint32_t parallel = 40) {
    CDomeShape shape;
    shape.m_Wire = 0;
    shape.m_Meridian = meridian;
    shape.m_Parallel = parallel;
    shape.SelectFunctions();
    return shape;
}

// The shape with the settings' wall and size, as the window and the command
// line set them.
PrintReport WriteStl(CDomeShape& shape, const TempFolder& folder, const PrintSettings& settings = {}) {
    WriteOptions options;
    options.folder = folder.path();
    shape.m_Thickness = settings.thickness;
    shape.m_SizeMm = settings.heightMm;
    return WriteDome(shape, "", options, FaceFormat::Stl);
}

double Length(const StlPoint& p) { return std::sqrt(double{p[0]} * p[0] + double{p[1]} * p[1] + double{p[2]} * p[2]); }

// The distance from p to the triangle abc.
double DistanceToTriangle(const std::array<double, 3>& p, const StlTriangle& t) {
    auto sub = [](std::array<double, 3> a, std::array<double, 3> b) {
        return std::array<double, 3>{a[0] - b[0], a[1] - b[1], a[2] - b[2]};
    };
    auto dot = [](std::array<double, 3> a, std::array<double, 3> b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; };
    const std::array<double, 3> a{t[0][0], t[0][1], t[0][2]}, b{t[1][0], t[1][1], t[1][2]},
        c{t[2][0], t[2][1], t[2][2]};
    // Closest point by the regions of the triangle (Ericson, Real-Time
    // Collision Detection, 5.1.5).
    const auto ab = sub(b, a), ac = sub(c, a), ap = sub(p, a);
    const double d1 = dot(ab, ap), d2 = dot(ac, ap);
    auto dist = [&](std::array<double, 3> q) { return std::sqrt(dot(sub(p, q), sub(p, q))); };
    if (d1 <= 0 && d2 <= 0) return dist(a);
    const auto bp = sub(p, b);
    const double d3 = dot(ab, bp), d4 = dot(ac, bp);
    if (d3 >= 0 && d4 <= d3) return dist(b);
    const double vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) {
        const double v = d1 / (d1 - d3);
        return dist({a[0] + v * ab[0], a[1] + v * ab[1], a[2] + v * ab[2]});
    }
    const auto cp = sub(p, c);
    const double d5 = dot(ab, cp), d6 = dot(ac, cp);
    if (d6 >= 0 && d5 <= d6) return dist(c);
    const double vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) {
        const double w = d2 / (d2 - d6);
        return dist({a[0] + w * ac[0], a[1] + w * ac[1], a[2] + w * ac[2]});
    }
    const double va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) {
        const double w = (d4 - d3) / ((d4 - d3) + (d5 - d6));
        return dist({b[0] + w * (c[0] - b[0]), b[1] + w * (c[1] - b[1]), b[2] + w * (c[2] - b[2])});
    }
    const double denom = 1 / (va + vb + vc);
    const double v = vb * denom, w = vc * denom;
    return dist({a[0] + ab[0] * v + ac[0] * w, a[1] + ab[1] * v + ac[1] * w, a[2] + ab[2] * v + ac[2] * w});
}

// The grid nodes from GetPoint, in dome space.
std::vector<Point3> GridNodes(const CDomeShape& shape) {
    const FaceGrid grid = FaceGridOf(shape);
    std::vector<Point3> nodes;
    for (std::uint32_t i = 0; i < grid.columns; ++i)
        for (std::uint32_t j = i == 0 ? 0 : 1; j <= grid.rows; ++j) {
            Point3 p;
            shape.GetPoint(i == 0 ? 0.0 : i * grid.du, j == 0 ? 0.0 : j * grid.dv, p);
            nodes.push_back(p);
        }
    return nodes;
}

// The lowest and the highest node.
std::pair<double, double> NodeHeights(const CDomeShape& shape) {
    double low = INFINITY, high = -INFINITY;
    for (const Point3& p : GridNodes(shape)) {
        low = std::min(low, p.z);
        high = std::max(high, p.z);
    }
    return {low, high};
}

// The print frame the job sets for the shape's solid.
PrintSpace SpaceOf(const CDomeShape& shape, const PrintSettings& settings) {
    PrintJob job(shape, PlanGrids(shape), settings);
    MemorySink scratch;
    OrderedSink sink(scratch, {}, 0);
    job.Count(sink);
    return job.space();
}

// The grid nodes as the print frame has them: the outer skin.
std::set<StlPoint> OuterNodes(const CDomeShape& shape, double scale, double floor) {
    std::set<StlPoint> nodes;
    for (const Point3& p : GridNodes(shape))
        nodes.insert({static_cast<float>(p.x * scale), static_cast<float>(-(p.y * scale)),
                      static_cast<float>((p.z - floor) * scale)});
    return nodes;
}

}  // namespace

TEST(SolidMesh, HemisphereIsClosedOrientedAndHoldsTheWallsVolume) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(40, 60);
    const PrintSettings settings;  // 0.02 thick, 100 mm high
    const PrintReport report = WriteStl(shape, folder, settings);
    const StlFile file = ReadStl(report.path);
    EXPECT_EQ(file.stated, report.elements);
    EXPECT_EQ(file.header.substr(0, 15), "Cupolith : Dome");
    EXPECT_NE(file.header.substr(0, 5), "solid");  // not to be taken for ASCII STL
    const ClosedCheck check = CheckClosed(file.triangles);
    EXPECT_TRUE(check.Closed()) << check.badEdges << " bad edges, " << check.degenerate << " degenerate";
    // Euler: a closed surface of genus 0 (the wall is a ball with a bent shape).
    EXPECT_EQ(
        static_cast<long>(check.corners) - static_cast<long>(check.edges) + static_cast<long>(file.triangles.size()),
        2);
    const double s = settings.heightMm;  // the hemisphere's nodes span z = 0 .. 1
    const double t = settings.thickness;
    const double wall = 2.0 / 3.0 * std::numbers::pi * (1 - (1 - t) * (1 - t) * (1 - t)) * s * s * s;
    EXPECT_GT(check.volume, 0);
    EXPECT_NEAR(check.volume / wall, 1.0, 0.005);
    EXPECT_EQ(report.folded, 0u);
    EXPECT_GT(report.innerFaces, 0u);
    EXPECT_EQ(report.leftOut, 0u);
}

TEST(SolidMesh, FacetNormalsAreUnitAndFaceTheWayTheCornersTurn) {
    TempFolder folder;
    CDomeShape shape = FaceOnly();
    const StlFile file = ReadStl(WriteStl(shape, folder).path);
    for (std::size_t t = 0; t < file.triangles.size(); ++t) {
        const StlTriangle& tri = file.triangles[t];
        const double u[3] = {tri[1][0] - tri[0][0], tri[1][1] - tri[0][1], tri[1][2] - tri[0][2]};
        const double v[3] = {tri[2][0] - tri[0][0], tri[2][1] - tri[0][1], tri[2][2] - tri[0][2]};
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const StlPoint& written = file.normals[t];
        ASSERT_NEAR(Length(written), 1.0, 1e-5) << "triangle " << t;
        ASSERT_GT(n[0] * written[0] + n[1] * written[1] + n[2] * written[2], 0) << "triangle " << t;
    }
}

// Each facet's normal is worked out from its corners as written, to the
// last bit: in double from the float corners, then rounded to float. An
// optimiser that used the corners before their rounding (as GCC 12's
// vectoriser once did in the release build) shows here.
TEST(SolidMesh, FacetNormalsComeFromTheCornersAsWritten) {
    TempFolder folder;
    CDomeShape shape = FaceOnly();
    shape.m_Wire = 1;
    const StlFile file = ReadStl(WriteStl(shape, folder).path);
    for (std::size_t t = 0; t < file.triangles.size(); ++t) {
        const StlTriangle& c = file.triangles[t];
        double u[3], v[3];
        for (int k = 0; k < 3; ++k) {
            u[k] = double{c[1][k]} - c[0][k];
            v[k] = double{c[2][k]} - c[0][k];
        }
        const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        const StlPoint expected = length >= 1e-12
                                      ? StlPoint{static_cast<float>(n[0] / length), static_cast<float>(n[1] / length),
                                                 static_cast<float>(n[2] / length)}
                                      : StlPoint{0, 0, 0};
        ASSERT_EQ(file.normals[t], expected) << "triangle " << t;
    }
}

TEST(SolidMesh, HemisphereWallIsTheThicknessEverywhere) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(20, 30);
    PrintSettings settings;
    settings.thickness = 0.05;
    const StlFile file = ReadStl(WriteStl(shape, folder, settings).path);
    const double s = settings.heightMm;
    std::size_t outer = 0, inner = 0;
    for (const StlTriangle& tri : file.triangles)
        for (const StlPoint& p : tri) {
            const double r = Length(p) / s;
            if (std::fabs(r - 1) < 1e-6)
                ++outer;
            else if (std::fabs(r - (1 - settings.thickness)) < 0.01 * settings.thickness)
                ++inner;
            else
                ADD_FAILURE() << "a corner at radius " << r << " is on neither skin";
        }
    EXPECT_GT(outer, 0u);
    EXPECT_GT(inner, 0u);
}

// On a surface of varying curvature the inner skin keeps the thickness from
// the outer skin: every inner corner lies T from the nearest outer triangle.
TEST(SolidMesh, OnionWallIsTheThicknessFromTheOuterSkin) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(10, 20);
    shape.m_SlopeIndex = 7;  // "Sinus-Mongole"
    shape.SelectFunctions();
    PrintSettings settings;
    settings.thickness = 0.01;
    const PrintReport report = WriteStl(shape, folder, settings);
    EXPECT_EQ(report.folded, 0u);
    const StlFile file = ReadStl(report.path);
    ASSERT_TRUE(CheckClosed(file.triangles).Closed());
    const PrintSpace space = SpaceOf(shape, settings);
    const double scale = space.scale;
    const std::set<StlPoint> outer = OuterNodes(shape, scale, space.floor);
    std::vector<StlTriangle> outerSkin;
    std::set<StlPoint> innerCorners;
    for (const StlTriangle& tri : file.triangles) {
        const bool onOuter = outer.count(tri[0]) && outer.count(tri[1]) && outer.count(tri[2]);
        if (onOuter) outerSkin.push_back(tri);
        for (const StlPoint& p : tri)
            if (!outer.count(p)) innerCorners.insert(p);
    }
    ASSERT_FALSE(outerSkin.empty());
    ASSERT_FALSE(innerCorners.empty());
    const double wall = settings.thickness * scale;
    for (const StlPoint& p : innerCorners) {
        // Under the onion's pointed top, which is not smooth.
        if (std::fabs(p[0]) < 1e-6 && std::fabs(p[1]) < 1e-6) continue;
        double nearest = INFINITY;
        for (const StlTriangle& tri : outerSkin)
            nearest = std::min(nearest, DistanceToTriangle({p[0], p[1], p[2]}, tri));
        EXPECT_NEAR(nearest / wall, 1.0, 0.03) << "inner corner " << p[0] << " " << p[1] << " " << p[2];
    }
}

// Where the offset turns the inner skin over, the report counts the faces.
TEST(SolidMesh, FoldsAreCounted) {
    struct Case {
        const char* what;
        int base;
        double parameter;
        double thickness;
        bool folds;
    };
    for (const Case& c :
         {Case{"smooth hemisphere", 4, 1, 0.02, false},
          Case{"a wall thicker than the sphere's radius", 4, 1, 1.5, true},
          Case{"the cusps of an epicycloid", 0, 1, 0.02, true}, Case{"the cusps of a hypocycloid", 1, 1, 0.02, true}}) {
        SCOPED_TRACE(c.what);
        TempFolder folder;
        CDomeShape shape = FaceOnly(20, 20);
        shape.m_BaseIndex = c.base;
        shape.m_Parameter = c.parameter;
        shape.SelectFunctions();
        PrintSettings settings;
        settings.thickness = c.thickness;
        const PrintReport report = WriteStl(shape, folder, settings);
        EXPECT_EQ(report.folded > 0, c.folds) << report.folded << " of " << report.innerFaces;
        // Folded or not, the file is still a closed, oriented surface.
        EXPECT_TRUE(CheckClosed(ReadStl(report.path).triangles).Closed());
    }
}

TEST(SolidMesh, WallThickerThanTheRadiusTurnsEveryInnerFace) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(10, 10);
    PrintSettings settings;
    settings.thickness = 1.5;
    const PrintReport report = WriteStl(shape, folder, settings);
    EXPECT_EQ(report.folded, report.innerFaces);
}

TEST(SolidMesh, HeightIsTheSizeAskedForAndTheRimStandsOnZeroFlipped) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(10, 8);
    shape.m_Twist = 45;
    shape.SelectFunctions();
    PrintSettings settings;
    settings.heightMm = 42;
    const StlFile file = ReadStl(WriteStl(shape, folder, settings).path);
    // Outer corners are the grid's nodes, mirrored in y (POV-Ray's
    // handedness), scaled to 42 mm and stood on z = 0 by the print's
    // frame: the apex on top, the lowest vertex (of the inner skin at the
    // rim, or the rim itself) at the bottom.
    const PrintSpace space = SpaceOf(shape, settings);
    const auto [rim, apex] = NodeHeights(shape);
    EXPECT_LE(space.floor, rim + 1e-9);
    EXPECT_DOUBLE_EQ(space.scale * (apex - space.floor), 42);
    const std::set<StlPoint> outer = OuterNodes(shape, space.scale, space.floor);
    std::set<StlPoint> corners;
    for (const StlTriangle& tri : file.triangles) corners.insert(tri.begin(), tri.end());
    for (const StlPoint& node : outer) EXPECT_TRUE(corners.count(node)) << node[0] << " " << node[1] << " " << node[2];
    float top = 0;
    for (const StlPoint& p : corners) top = std::max(top, p[2]);
    EXPECT_FLOAT_EQ(top, 42.0f);
}

TEST(SolidMesh, NodesThatAreNotFiniteLeaveTheirFacesOutCounted) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(10, 8);
    shape.m_WindowIndex = 3;  // "Droite" with no window per side: nothing finite
    shape.m_PerSide = 0;
    shape.SelectFunctions();
    const PrintReport report = WriteStl(shape, folder);
    EXPECT_TRUE(report.written);
    EXPECT_GT(report.leftOut, 0u);
    EXPECT_EQ(ReadStl(report.path).stated, report.elements);
}

// The triangles are encoded and written in batches on helper threads: the
// same bytes as on the caller's thread alone, across many batches, and a
// write that fails after some of them still reaches the caller.
TEST(SolidMesh, HelperThreadsWriteTheSameBytesAndPassAFailureOn) {
    CDomeShape shape = FaceOnly(40, 160);
    std::string bytes[2];
    std::uint64_t triangles = 0;
    const unsigned threads[2] = {1, 4};
    for (int k = 0; k < 2; ++k) {
        TempFolder folder;
        WriteOptions options;
        options.folder = folder.path();
        options.threads = threads[k];
        const PrintReport report = WriteDome(shape, "", options, FaceFormat::Stl);
        triangles = report.elements;
        bytes[k] = ReadFile(report.path);
    }
    EXPECT_GT(triangles, 5u * 8192);  // several batches, the last one short
    EXPECT_EQ(bytes[0].size(), 84 + 50 * triangles);
    EXPECT_TRUE(bytes[0] == bytes[1]);

    TempFolder folder;
    WriteFile(folder / "Dome.stl", "old");
    WriteOptions options;
    options.folder = folder.path();
    options.threads = 4;
    {
        const ScopedIoSeams full(FullDiskAfter(3 * 8192 * 50));
        EXPECT_THROW(WriteDome(shape, "", options, FaceFormat::Stl), FileError);
    }
    EXPECT_EQ(ReadFile(folder / "Dome.stl"), "old");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.stl"});
}

TEST(SolidMesh, FaceAndWireOffWritesNothing) {
    TempFolder folder;
    CDomeShape shape = FaceOnly();
    shape.m_Face = 0;
    EXPECT_FALSE(WriteStl(shape, folder).written);
    EXPECT_TRUE(folder.Entries().empty());
}

// "Iranienne-Droite" starts at a radius of 0.000001, not 0: its top row is a
// ring of distinct nodes, which the solid closes with a fan on each skin.
TEST(SolidMesh, ATopThatIsARingIsClosedToo) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(10, 10);
    shape.m_SlopeIndex = 6;
    shape.SelectFunctions();
    const ClosedCheck check = CheckClosed(ReadStl(WriteStl(shape, folder).path).triangles);
    EXPECT_TRUE(check.Closed()) << check.badEdges << " bad edges";
    EXPECT_GT(check.volume, 0);
}

TEST(SolidMesh, TheShapesDefaultsAreTheSettingsDefaults) {
    const CDomeShape shape;
    const PrintSettings settings;
    EXPECT_EQ(shape.m_Thickness, settings.thickness);
    EXPECT_EQ(shape.m_SizeMm, settings.heightMm);
}
