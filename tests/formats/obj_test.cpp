// NAME.obj: distinct nodes once with exact coordinates, in the Y-up
// right-handed frame of OBJ tools as POV-Ray shows the dome, triangles counter-clockwise seen from
// outside, the union's unit outward normals, the wire frame's lines in their object.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <utility>

#include "format_test_support.h"
#include "formats/obj_writer.h"
#include "geometry/catalogue.h"
#include "tests/support/mesh_shapes.h"

using namespace cupolith;

namespace {

ObjData WriteObj(CDomeShape& shape, const TempFolder& folder, WriteReport* report = nullptr,
                 std::string_view name = "") {
    const WriteReport written = WriteIn(shape, folder, FaceFormat::Obj, name);
    if (report) *report = written;
    EXPECT_EQ(written.path.extension(), ".obj");
    return ReadObj(ReadWhole(written.path));
}

// Every reference resolves, a vertex's normal has its index, and no face
// is without area.
// Texture index to vertex index, both from 0, from the faces' corners.
std::map<std::uint64_t, std::uint64_t> VertexOfNode(const ObjData& obj) {
    std::vector<std::array<std::uint64_t, 3>> faces, textures;
    for (const auto& face : obj.f) {
        faces.push_back({face[0].v - 1, face[1].v - 1, face[2].v - 1});
        textures.push_back({face[0].vt - 1, face[1].vt - 1, face[2].vt - 1});
    }
    return cupolith::VertexOfNode(faces, textures);
}

void ExpectSoundObj(const ObjData& obj, bool smooth) {
    for (const auto& face : obj.f) {
        for (const ObjData::Corner& c : face) {
            ASSERT_GE(c.v, 1u);
            ASSERT_LE(c.v, obj.v.size());
            ASSERT_GE(c.vt, 1u);
            ASSERT_LE(c.vt, obj.vt.size());
            EXPECT_EQ(c.vn, smooth ? c.v : 0u);
        }
        const Point3 n =
            CrossOf(Sub(obj.v[face[1].v - 1], obj.v[face[0].v - 1]), Sub(obj.v[face[2].v - 1], obj.v[face[0].v - 1]));
        EXPECT_FALSE(n.x == 0 && n.y == 0 && n.z == 0);
    }
    for (const auto& line : obj.l) {
        for (std::uint64_t k : line) {
            ASSERT_GE(k, 1u);
            ASSERT_LE(k, obj.v.size());
        }
    }
    for (const std::string& number : obj.numbers) {
        EXPECT_EQ(number.find_first_of("eE"), std::string::npos) << number;
        EXPECT_NE(number, "-0");
    }
}

// The union's cylinders as edges: each pair of ends once, whichever way it
// runs. The union draws the seam's meridian twice (at u = 0 and at 2 pi,
// where a coordinate may be -0.000000 for 0.000000) and, from the apex, a
// diagonal along each meridian.
std::size_t CylinderEdges(CDomeShape& shape, const TempFolder& folder) {
    CDomeShape wireOnly = shape;
    wireOnly.m_Face = 0;
    const auto end = [](const std::string& line, std::size_t& at) {
        const std::size_t open = line.find('<', at);
        const std::size_t close = line.find('>', open);
        at = close;
        std::array<double, 3> xyz{};
        std::istringstream numbers(line.substr(open + 1, close - open - 1));
        char comma = 0;
        numbers >> xyz[0] >> comma >> xyz[1] >> comma >> xyz[2];
        for (double& c : xyz) c += 0.0;  // -0 is 0
        return xyz;
    };
    std::set<std::pair<std::array<double, 3>, std::array<double, 3>>> edges;
    // A line after a sphere's starts with a blank.
    for (const std::string& line : SplitLines(ReadWhole(WriteIn(wireOnly, folder, FaceFormat::Union, "u").path))) {
        std::size_t at = line.find("cylinder { <");
        if (at == std::string::npos) continue;
        const std::array<double, 3> a = end(line, at);
        const std::array<double, 3> b = end(line, at);
        edges.insert(std::minmax(a, b));
    }
    return edges.size();
}

// The "l" lines as edges of the vertices they join, whichever way.
std::size_t DistinctLines(const ObjData& obj) {
    std::set<std::pair<std::uint64_t, std::uint64_t>> edges;
    for (const auto& line : obj.l) {
        EXPECT_NE(line[0], line[1]);
        edges.insert(std::minmax(line[0], line[1]));
    }
    return edges.size();
}

struct ObjCountCase {
    std::uint32_t sides, meridian, parallel;
    bool smooth;
};

class ObjCounts : public ::testing::TestWithParam<ObjCountCase> {};

TEST_P(ObjCounts, NodesOnceSeamApartTopTrianglesLeftOut) {
    const ObjCountCase& c = GetParam();
    TempFolder folder;
    CDomeShape shape = FaceOnly(c.sides, c.meridian, c.parallel, c.smooth);
    WriteReport report;
    const ObjData obj = WriteObj(shape, folder, &report);
    ExpectSoundObj(obj, c.smooth);
    const std::uint64_t n = c.sides * c.meridian, r = c.parallel;
    EXPECT_EQ(obj.v.size(), SharedNodes(n, r));
    EXPECT_EQ(obj.vt.size(), (n + 1) * (r + 1));
    EXPECT_EQ(obj.vn.size(), c.smooth ? obj.v.size() : 0u);
    EXPECT_EQ(obj.f.size(), 2 * n * r - n);
    EXPECT_TRUE(obj.l.empty());
    EXPECT_EQ(obj.objects, std::vector<std::string>{"Dome_Face"});
    EXPECT_EQ(report.elements, obj.f.size());
    EXPECT_EQ(report.leftOut, 0u);
}

INSTANTIATE_TEST_SUITE_P(SmallGrids, ObjCounts,
                         ::testing::Values(ObjCountCase{3, 1, 1, false}, ObjCountCase{5, 4, 3, false},
                                           ObjCountCase{7, 2, 5, true}, ObjCountCase{150, 1, 2, true}));

// Node (i, j) is P(i du, j dv) exactly, as (x, z, y), the apex once and the
// seam's last column the first; texture coordinate i (rows + 1) + j is
// (1 - i / columns, 1 - j / rows).
TEST(ObjFrame, ExactNodesStandingUpright) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(5, 3, 6);
    shape.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Etoile");
    shape.m_Parameter = 0.4;
    shape.SelectFunctions();
    const ObjData obj = WriteObj(shape, folder);
    ExpectSoundObj(obj, false);
    const std::uint32_t columns = 15, rows = 6;
    const double du = (PI_LITERAL + PI_LITERAL) / columns, dv = 1.0 / rows;
    ASSERT_EQ(obj.v.size(), SharedNodes(columns, rows));
    ASSERT_EQ(obj.vt.size(), (columns + 1u) * (rows + 1u));
    const auto vertexOf = VertexOfNode(obj);
    for (std::uint32_t i = 0; i <= columns; ++i) {
        for (std::uint32_t j = 0; j <= rows; ++j) {
            const std::size_t k = j == 0 ? 0 : (i % columns) * rows + j;
            const std::size_t t = TextureIndex(rows, i, j);
            if (vertexOf.count(t)) {
                EXPECT_EQ(vertexOf.at(t), k) << i << "," << j;
            }
            Point3 p;
            shape.GetPoint((i % columns) * du, j * dv, p);
            EXPECT_EQ(obj.v[k].x, p.x);
            EXPECT_EQ(obj.v[k].y, p.z);
            EXPECT_EQ(obj.v[k].z, p.y == 0 ? 0.0 : p.y);
            EXPECT_EQ(obj.vt[t][0], 1 - double(i) / columns);
            EXPECT_EQ(obj.vt[t][1], 1 - double(j) / rows);
        }
    }
    // Upright: the top at y = 1 above the rim at y = 0.
    double low = 1e9, high = -1e9;
    for (const Point3& v : obj.v) {
        low = std::min(low, v.y);
        high = std::max(high, v.y);
    }
    EXPECT_NEAR(low, 0.0, 1e-9);
    EXPECT_EQ(high, 1.0);
    EXPECT_EQ(obj.v.front().y, 1.0);
}

// Seen from above (from +Y, right-handed), a positive twist turns the top
// clockwise against the rim, as POV-Ray's render shows it (its left-handed
// frame mirrors dome space): the file is the picture, not its mirror image.
// And every triangle turns counter-clockwise seen from outside, the way OBJ
// tools take as the front.
TEST(ObjFrame, TwistKeepsItsSenseAndFacesFaceOut) {
    for (double twist : {50.0, -35.0}) {
        TempFolder folder;
        CDomeShape shape = FaceOnly(5, 4, 8, true);
        shape.m_Twist = twist;
        shape.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Etoile");
        shape.m_Parameter = 0.3;
        shape.SelectFunctions();
        const ObjData obj = WriteObj(shape, folder);
        ExpectSoundObj(obj, true);
        const std::uint32_t rows = 8;
        // Column 0 lies on the star's tip, turned by (1 - v) x twist.
        for (std::uint32_t j = 1; j < rows; ++j) {
            const Point3& v = obj.v[j];
            const double seenFromAbove = std::atan2(-v.z, v.x) * 180 / 3.141592653589793;
            EXPECT_NEAR(seenFromAbove, -(1 - double(j) / rows) * twist, 1e-6) << j;
        }
        for (std::size_t f = 0; f < obj.f.size(); ++f) {
            const Point3 &a = obj.v[obj.f[f][0].v - 1], &b = obj.v[obj.f[f][1].v - 1], &c = obj.v[obj.f[f][2].v - 1];
            const Point3 centre{(a.x + b.x + c.x) / 3, (a.y + b.y + c.y) / 3, (a.z + b.z + c.z) / 3};
            EXPECT_GT(DotOf(CrossOf(Sub(b, a), Sub(c, a)), centre), 0.0) << "face " << f;
        }
        for (std::size_t k = 0; k < obj.vn.size(); ++k) {
            EXPECT_NEAR(Norm(obj.vn[k]), 1.0, 1e-12) << k;
            EXPECT_GT(DotOf(obj.vn[k], obj.v[k]), 0.0) << k;
        }
        EXPECT_EQ(obj.vn.front().y, 1.0);  // the apex: the axis
    }
}

struct WireCase {
    std::string name;
    void (*setUp)(CDomeShape&);
    bool face;
};

class ObjWire : public ::testing::TestWithParam<WireCase> {};

// The wire frame's lines are the union's cylinders, one "l" for each edge,
// in the group NAME_Wire; on the face mesh's nodes when both have one
// grid, on their own after them otherwise.
TEST_P(ObjWire, OneLinePerEdgeOfTheUnionsCylinders) {
    TempFolder folder;
    CDomeShape shape;
    SetGrid(shape, 5, 3, 1, 4, 1);
    GetParam().setUp(shape);
    shape.m_Face = GetParam().face ? 1 : 0;
    WriteReport report;
    const ObjData obj = WriteObj(shape, folder, &report, "w");
    ExpectSoundObj(obj, shape.m_Smooth != 0);
    EXPECT_EQ(obj.l.size(), CylinderEdges(shape, folder));
    EXPECT_EQ(DistinctLines(obj), obj.l.size());
    EXPECT_EQ(obj.objects.back(), "w_Wire");
    for (const std::string& object : obj.lineObject) EXPECT_EQ(object, "w_Wire");
    for (const std::string& object : obj.faceObject) EXPECT_EQ(object, "w_Face");
    const std::uint64_t faceNodes =
        shape.m_Face ? SharedNodes(std::uint64_t{shape.m_Meridian} * shape.m_Sides, shape.m_Parallel) : 0;
    const std::uint64_t wireColumns =
        std::uint64_t{shape.m_MainMeridian} * (shape.m_SecondaryMeridian + 1) * shape.m_Sides;
    const std::uint64_t wireRows = std::uint64_t{shape.m_MainParallel} * (shape.m_SecondaryParallel + 1);
    const std::uint64_t wireNodes = wireRows == 0 ? wireColumns : SharedNodes(wireColumns, wireRows);
    const bool shared =
        shape.m_Face && wireColumns == std::uint64_t{shape.m_Meridian} * shape.m_Sides && wireRows == shape.m_Parallel;
    EXPECT_EQ(obj.v.size(), shared ? faceNodes : faceNodes + wireNodes);
    for (const auto& line : obj.l)
        for (std::uint64_t k : line) EXPECT_GT(k, shared ? 0 : faceNodes);
    EXPECT_EQ(report.elements, obj.f.size() + obj.l.size());
}

INSTANTIATE_TEST_SUITE_P(Grids, ObjWire,
                         ::testing::Values(WireCase{"shared", [](CDomeShape&) {}, true},
                                           WireCase{"shared_diagonals_smooth",
                                                    [](CDomeShape& s) {
                                                        s.m_MainDiagonal = 1.0;
                                                        s.m_SecondaryDiagonal = 1.0;
                                                        s.m_Smooth = 1;
                                                    },
                                                    true},
                                           WireCase{"own_grid",
                                                    [](CDomeShape& s) {
                                                        s.m_Meridian = 2;  // the face mesh's own counts
                                                        s.m_Parallel = 3;
                                                        s.m_MainDiagonal = 1.0;
                                                    },
                                                    true},
                                           WireCase{"wire_only", [](CDomeShape& s) { s.m_SecondaryDiagonal = 1.0; },
                                                    false},
                                           WireCase{"no_rows", [](CDomeShape& s) { s.m_MainParallel = 0; }, false}),
                         [](const auto& info) { return info.param.name; });

struct ObjFlawCase {
    std::string name;
    double (*radius)(double);
    std::uint64_t facesPerColumn;  // of the 8 of a 4-row column
    std::uint64_t leftOutPerColumn;
};

class ObjFlaws : public ::testing::TestWithParam<ObjFlawCase> {};

// Exact coordinates decide: a waist that is one point only at six decimals
// keeps its faces here.
TEST_P(ObjFlaws, FacesWithoutAreaOrValueAreLeftOut) {
    const ObjFlawCase& c = GetParam();
    TempFolder folder;
    CDomeShape shape = FaceOnly(5, 2, 4, true);
    shape.m_pSlopeRadius = c.radius;
    WriteReport report;
    const ObjData obj = WriteObj(shape, folder, &report);
    ExpectSoundObj(obj, true);
    // The seam shared; the undefined row's nodes left out.
    EXPECT_EQ(obj.v.size(), 10u * (c.leftOutPerColumn > 0 ? 4u : 5u));
    EXPECT_EQ(obj.f.size(), c.facesPerColumn * 10);
    EXPECT_EQ(report.leftOut, c.leftOutPerColumn * 10);
    for (const Point3& n : obj.vn) EXPECT_NEAR(Norm(n), 1.0, 1e-12);
}

// At every node where the union writes a normal, the OBJ's points within
// 0.01 degree the same way, on every catalogue shape, in the OBJ's frame.
TEST(ObjNormals, TheUnionsDirectionAtEveryNodeOfEveryShape) {
    for (auto& [name, shape] : CatalogueShapes(4, 12)) {
        TempFolder folder;
        const ObjData obj = WriteObj(shape, folder);
        if (obj.f.empty()) continue;
        ASSERT_EQ(obj.vn.size(), obj.v.size()) << name;
        const std::uint32_t rows = shape.m_Parallel, columns = shape.m_Meridian * shape.m_Sides;
        const auto vertexOf = VertexOfNode(obj);
        const std::vector<UnionNormal> unionNormals = UnionNormals(shape);
        // Where the union's cells disagree on a node's normal, it has none.
        std::map<std::uint64_t, std::vector<Point3>> byNode;
        for (const UnionNormal& u : unionNormals) byNode[TextureIndex(rows, u.i % columns, u.j)].push_back(u.normal);
        std::size_t compared = 0;
        for (const UnionNormal& u : unionNormals) {
            const auto& all = byNode[TextureIndex(rows, u.i % columns, u.j)];
            if (std::any_of(all.begin(), all.end(), [&](const Point3& n) { return AngleDegrees(n, u.normal) > 0.001; }))
                continue;
            const auto at = vertexOf.find(TextureIndex(rows, u.i, u.j));
            if (at == vertexOf.end()) continue;
            const Point3 p = ToObjFrame(u.position);
            if (Norm(Sub(obj.v.at(at->second), p)) > 1e-9) continue;
            EXPECT_LT(AngleDegrees(obj.vn.at(at->second), ToObjFrame(u.normal)), 0.01)
                << name << " node " << u.i << "," << u.j;
            ++compared;
        }
        EXPECT_GT(compared, 0u) << name;
    }
}

// Where the surface creases along the seam, the seam's vn are those of the
// nodes one side over: the cells on both sides of it give them, as at any
// other meridian.
TEST(ObjNormals, TheSeamsNormalsAreThoseOfTheNodesOneSideOver) {
    const Point3 axes[3] = {ToObjFrame({1, 0, 0}), ToObjFrame({0, 1, 0}), ToObjFrame({0, 0, 1})};
    auto toDome = [&axes](const Point3& p) { return Point3{DotOf(p, axes[0]), DotOf(p, axes[1]), DotOf(p, axes[2])}; };
    for (SeamShape& seam : SeamCreaseShapes()) {
        SCOPED_TRACE(seam.name);
        TempFolder folder;
        const ObjData obj = WriteObj(seam.shape, folder);
        ExpectSoundObj(obj, true);
        const auto vertexOf = VertexOfNode(obj);
        const std::uint32_t rows = seam.shape.m_Parallel;
        ExpectSeamNormalsOfOneSideOver(
            seam.shape,
            [&](std::uint32_t column, std::uint32_t row) -> std::optional<FileNode> {
                const auto vertex = vertexOf.find(TextureIndex(rows, column, row));
                if (vertex == vertexOf.end()) return std::nullopt;
                return FileNode{toDome(obj.v.at(vertex->second)), toDome(obj.vn.at(vertex->second))};
            },
            1e-9, 1e-4);
    }
}

INSTANTIATE_TEST_SUITE_P(Waists, ObjFlaws,
                         ::testing::Values(ObjFlawCase{"pinched", RadiusPinchedAtHalf, 6, 0},
                                           ObjFlawCase{"narrow", RadiusNarrowAtHalf, 8, 0},
                                           ObjFlawCase{"undefined", RadiusUndefinedAtHalf, 4, 4}),
                         [](const auto& info) { return info.param.name; });

TEST(ObjNumbers, ShortestFixedNotationReadsBackExactly) {
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(-2, 2);
    std::uniform_real_distribution<double> exponent(-30, 30);
    std::vector<double> values = {
        0.0, -0.0, 1.0, -1.0, 0.1, 1e-300, -5e-324, 1.7976931348623157e308, 6.123233995736766e-17};
    for (int k = 0; k < 100000; ++k) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
    static char text[4000];
    for (double value : values) {
        const std::string written(text, WriteExact(text, value));
        EXPECT_EQ(written.find_first_of("eE"), std::string::npos) << written;
        double read = 0;
        std::from_chars(written.data(), written.data() + written.size(), read);
        ASSERT_EQ(read, value) << written;
    }
    EXPECT_EQ(std::string(text, WriteExact(text, -0.0)), "0");
    EXPECT_EQ(std::string(text, WriteExact(text, 0.5)), "0.5");
}

}  // namespace

namespace {

// Edges used by one face alone, counted from the faces' vertex indices,
// and the largest number of faces on one edge.
std::pair<std::size_t, std::size_t> OpenEdges(const ObjData& obj) {
    std::map<std::pair<std::uint64_t, std::uint64_t>, std::size_t> uses;
    for (const auto& f : obj.f)
        for (int k = 0; k < 3; ++k) {
            const std::uint64_t a = f[k].v, b = f[(k + 1) % 3].v;
            ++uses[{std::min(a, b), std::max(a, b)}];
        }
    std::size_t open = 0, most = 0;
    for (const auto& [edge, count] : uses) {
        open += count == 1 ? 1 : 0;
        most = std::max(most, count);
    }
    return {open, most};
}

}  // namespace

// One vertex per node closes the surface: its only open edges are the
// rim's, one per column, on the default dome and where a window profile
// jumps (the union's cracks), and no edge has more than two faces.
TEST(ObjEdges, OnlyTheRimIsOpen) {
    const char* windows[] = {"Sans", "Scie", "Carree", "Etage"};
    for (const char* window : windows) {
        TempFolder folder;
        CDomeShape shape;
        shape.m_Wire = 0;
        shape.m_WindowIndex = *CatalogueIndex(Catalogue::Window, window);
        shape.m_Height = 0.3;
        shape.m_PerSide = 2;
        shape.SelectFunctions();
        const ObjData obj = WriteObj(shape, folder);
        const auto [open, most] = OpenEdges(obj);
        EXPECT_EQ(open, std::size_t{shape.m_Meridian} * shape.m_Sides) << window;
        EXPECT_EQ(most, 2u) << window;
    }
}

namespace {

// Each edge of the wire frame is one "l" line: no two join the same two
// vertices, whichever way they run, which Blender's Mesh.validate() would
// remove. On the default grid, 100 columns of 40 rows: 4000 parallels
// (the apex's are points), 4000 meridians and 4000 of each diagonal less
// the 100 that run from the apex along a meridian.
struct EdgeCase {
    const char* name;
    double mainDiagonal;
    double secondaryDiagonal;
    bool smooth;
    std::size_t lines;
};

constexpr EdgeCase kEdgeCases[] = {
    {"default", 0, 0, false, 8000},
    {"main diagonal", 1, 0, false, 11900},
    {"secondary diagonal", 0, 1, false, 11900},
    {"both diagonals, smooth", 1, 1, true, 15800},
};

TEST(ObjEdges, EachEdgeOfTheWireFrameOnce) {
    for (const EdgeCase& c : kEdgeCases) {
        TempFolder folder;
        CDomeShape shape;
        shape.m_MainDiagonal = c.mainDiagonal;
        shape.m_SecondaryDiagonal = c.secondaryDiagonal;
        shape.m_Smooth = c.smooth ? 1 : 0;
        WriteReport report;
        const ObjData obj = WriteObj(shape, folder, &report);
        EXPECT_EQ(obj.l.size(), c.lines) << c.name;
        EXPECT_EQ(DistinctLines(obj), obj.l.size()) << c.name;
        EXPECT_EQ(report.elements, obj.f.size() + obj.l.size()) << c.name;
    }
}

// The same on every shape of the node-mesh tests: a rim that closes, one
// column, nodes left out, the wire frame on a grid of its own.
TEST(ObjEdges, NoLineTwiceOnAnyShape) {
    for (NamedShape& named : NodeMeshShapes()) {
        if (named.shape.m_Wire == 0) continue;
        TempFolder folder;
        const ObjData obj = WriteObj(named.shape, folder);
        EXPECT_EQ(DistinctLines(obj), obj.l.size()) << named.name;
    }
}

}  // namespace
