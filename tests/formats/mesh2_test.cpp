// The face section as a mesh2: each grid node once with its texture
// coordinates (the seam's column twice, with one position), the union's
// unit normals per vertex, the union's triangles by index, and those
// without area or without finite corners left out.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <random>

#include "format_test_support.h"
#include "formats/mesh2_writer.h"
#include "geometry/catalogue.h"

using namespace cupolith;

namespace {

struct Grid {
    std::uint32_t columns;
    std::uint32_t rows;
};

Grid GridOf(const CDomeShape& shape) { return {shape.m_Meridian * shape.m_Sides, shape.m_Parallel}; }

std::uint64_t NodeIndex(const Grid& grid, std::uint64_t i, std::uint64_t j) { return i * (grid.rows + 1) + j; }

// The grid node of each vertex, from its texture coordinates.
std::map<std::uint64_t, std::uint64_t> VertexOfNode(const Mesh2Block& mesh, const Grid& grid) {
    std::map<std::uint64_t, std::uint64_t> vertex;
    for (std::size_t k = 0; k < mesh.uv.entries.size(); ++k) {
        const auto i = static_cast<std::uint64_t>(std::lround((1 - mesh.uv.entries[k].at(0)) * grid.columns));
        const auto j = static_cast<std::uint64_t>(std::lround((1 - mesh.uv.entries[k].at(1)) * grid.rows));
        vertex[NodeIndex(grid, i, j)] = k;
    }
    return vertex;
}

Point3 PointOf(const std::vector<double>& entry) { return {entry.at(0), entry.at(1), entry.at(2)}; }

Point3 Written(const Point3& p) { return {AsWritten6(p.x), AsWritten6(p.y), AsWritten6(p.z)}; }

Mesh2Block WriteMesh2(CDomeShape& shape, const TempFolder& folder, WriteReport* report = nullptr) {
    const WriteReport written = WriteIn(shape, folder, FaceFormat::Mesh2);
    if (report) *report = written;
    return ReadMesh2(ReadWhole(written.path));
}

// The file's faces, each list's stated count against its entries, and every
// face a real triangle of existing vertices as POV-Ray reads them.
void ExpectSoundMesh(const Mesh2Block& mesh) {
    ASSERT_TRUE(mesh.found);
    for (const Mesh2List* list : {&mesh.vertices, &mesh.uv, &mesh.faces}) EXPECT_EQ(list->entries.size(), list->count);
    if (mesh.normals.present) {
        EXPECT_EQ(mesh.normals.entries.size(), mesh.normals.count);
        EXPECT_EQ(mesh.normals.count, mesh.vertices.count);
    }
    EXPECT_EQ(mesh.uv.count, mesh.vertices.count);
    EXPECT_FALSE(mesh.uvIndices.present);
    for (const auto& face : mesh.faces.entries) {
        ASSERT_EQ(face.size(), 3u);
        for (double index : face) ASSERT_LT(index, static_cast<double>(mesh.vertices.count));
        const auto a = static_cast<std::size_t>(face[0]), b = static_cast<std::size_t>(face[1]),
                   c = static_cast<std::size_t>(face[2]);
        EXPECT_TRUE(a != b && b != c && a != c);
        const Point3 n = CrossOf(Sub(PointOf(mesh.vertices.entries[a]), PointOf(mesh.vertices.entries[b])),
                                 Sub(PointOf(mesh.vertices.entries[c]), PointOf(mesh.vertices.entries[b])));
        EXPECT_FALSE(n.x == 0 && n.y == 0 && n.z == 0) << a << " " << b << " " << c;
    }
    EXPECT_EQ(mesh.tail, "material {FaceMaterial}\nrotate <-90, 0, 0>\n}\n");
}

struct CountCase {
    std::uint32_t sides, meridian, parallel;
    bool smooth;
};

class Mesh2Counts : public ::testing::TestWithParam<CountCase> {};

// The default slope closes the top to a point, so each top cell loses its
// first triangle (two corners there are one point) and nothing else.
TEST_P(Mesh2Counts, NodesOnceSeamApartTopTrianglesLeftOut) {
    const CountCase& c = GetParam();
    TempFolder folder;
    CDomeShape shape = FaceOnly(c.sides, c.meridian, c.parallel, c.smooth);
    WriteReport report;
    const Mesh2Block mesh = WriteMesh2(shape, folder, &report);
    ExpectSoundMesh(mesh);
    const std::uint64_t n = c.sides * c.meridian, r = c.parallel;
    EXPECT_EQ(mesh.vertices.count, (n + 1) * (r + 1));
    EXPECT_EQ(mesh.normals.present, c.smooth);
    if (c.smooth) {
        EXPECT_EQ(mesh.normals.count, mesh.vertices.count);
    }
    EXPECT_EQ(mesh.faces.count, 2 * n * r - n);
    EXPECT_EQ(report.elements, mesh.faces.count);
    EXPECT_EQ(report.leftOut, 0u);
}

INSTANTIATE_TEST_SUITE_P(SmallGrids, Mesh2Counts,
                         ::testing::Values(CountCase{3, 1, 1, false}, CountCase{5, 4, 3, false},
                                           CountCase{7, 2, 5, true}, CountCase{4, 3, 2, true},
                                           CountCase{150, 1, 1, true}));

// Node (i, j) is P(i du, j dv) at index i (rows + 1) + j, the seam's second
// copy at column 0's position, with texture coordinates (1 - i / columns,
// 1 - j / rows): the image's top at the apex, its left edge at the copy.
TEST(Mesh2Nodes, PositionsAndTextureCoordinatesByColumnAndRow) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(5, 2, 4);
    shape.m_Twist = 40;
    const Grid grid = GridOf(shape);
    const Mesh2Block mesh = WriteMesh2(shape, folder);
    ASSERT_EQ(mesh.vertices.entries.size(), (grid.columns + 1) * (grid.rows + 1));
    const double du = (PI_LITERAL + PI_LITERAL) / grid.columns, dv = 1.0 / grid.rows;
    for (std::uint32_t i = 0; i <= grid.columns; ++i) {
        for (std::uint32_t j = 0; j <= grid.rows; ++j) {
            const std::uint64_t k = NodeIndex(grid, i, j);
            Point3 p;
            shape.GetPoint((i % grid.columns) * du, j * dv, p);
            const Point3 written = Written(p);
            const Point3 read = PointOf(mesh.vertices.entries[k]);
            EXPECT_EQ(read.x, written.x) << i << "," << j;
            EXPECT_EQ(read.y, written.y) << i << "," << j;
            EXPECT_EQ(read.z, written.z) << i << "," << j;
            EXPECT_EQ(mesh.uv.entries[k], (std::vector<double>{AsWritten6(1 - double(i) / grid.columns),
                                                               AsWritten6(1 - double(j) / grid.rows)}));
        }
    }
    EXPECT_EQ(mesh.uv.entries.front(), (std::vector<double>{1.0, 1.0}));
    EXPECT_EQ(mesh.uv.entries.back(), (std::vector<double>{0.0, 0.0}));
}

// The mesh draws the union's triangles, in the union's order and winding,
// less those without area: corner for corner within the last decimal (a
// node and the union's corner may differ in their last bits).
TEST(Mesh2Faces, TheUnionsTrianglesByIndex) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(5, 4, 8);
    shape.m_Twist = -25;
    shape.m_WindowIndex = 3;
    shape.m_Height = 0.2;
    shape.SelectFunctions();
    const Mesh2Block mesh = WriteMesh2(shape, folder);
    ExpectSoundMesh(mesh);
    std::vector<std::array<Point3, 3>> unionTriangles;
    const std::vector<std::string> lines = SplitLines(ReadWhole(WriteIn(shape, folder, FaceFormat::Union).path));
    for (const std::string& line : lines) {
        std::array<Point3, 3> t{};
        if (std::sscanf(line.c_str(), "triangle { <%lf, %lf, %lf>, <%lf, %lf, %lf>, <%lf, %lf, %lf> }", &t[0].x,
                        &t[0].y, &t[0].z, &t[1].x, &t[1].y, &t[1].z, &t[2].x, &t[2].y, &t[2].z) != 9)
            continue;
        const Point3 n = CrossOf(Sub(t[0], t[1]), Sub(t[2], t[1]));
        if (n.x == 0 && n.y == 0 && n.z == 0) continue;
        unionTriangles.push_back(t);
    }
    ASSERT_EQ(mesh.faces.entries.size(), unionTriangles.size());
    for (std::size_t f = 0; f < unionTriangles.size(); ++f) {
        for (int k = 0; k < 3; ++k) {
            const Point3 p = PointOf(mesh.vertices.entries[static_cast<std::size_t>(mesh.faces.entries[f][k])]);
            const Point3& q = unionTriangles[f][k];
            EXPECT_NEAR(p.x, q.x, 1.01e-6) << "face " << f;
            EXPECT_NEAR(p.y, q.y, 1.01e-6) << "face " << f;
            EXPECT_NEAR(p.z, q.z, 1.01e-6) << "face " << f;
        }
    }
}

// Unit length, out of the dome, the axis at the apex where the estimate has
// no direction, one normal for both copies of the seam, and the direction
// of the union's own estimate elsewhere.
TEST(Mesh2Normals, UnitOutwardAxisAtTheApexOneAtTheSeam) {
    TempFolder folder;
    CDomeShape shape = FaceOnly(5, 4, 10, true);
    const Grid grid = GridOf(shape);
    const Mesh2Block mesh = WriteMesh2(shape, folder);
    ExpectSoundMesh(mesh);
    ASSERT_EQ(mesh.normals.entries.size(), mesh.vertices.entries.size());
    for (std::size_t k = 0; k < mesh.normals.entries.size(); ++k) {
        const Point3 n = PointOf(mesh.normals.entries[k]);
        EXPECT_NEAR(Norm(n), 1.0, 2e-6) << k;
        const Point3 p = PointOf(mesh.vertices.entries[k]);
        EXPECT_GT(DotOf(n, p), 0.0) << k;
    }
    for (std::uint32_t i = 0; i <= grid.columns; ++i)
        EXPECT_EQ(mesh.normals.entries[NodeIndex(grid, i, 0)], (std::vector<double>{0, 0, 1})) << i;
    for (std::uint32_t j = 0; j <= grid.rows; ++j)
        EXPECT_EQ(mesh.normals.entries[NodeIndex(grid, grid.columns, j)], mesh.normals.entries[NodeIndex(grid, 0, j)]);

    // The union's smooth lines carry the summed normal of each corner; a
    // line that starts at corner 0 of cell (i, j) gives node (i, j)'s.
    const std::vector<std::string> lines = SplitLines(ReadWhole(WriteIn(shape, folder, FaceFormat::Union).path));
    std::size_t compared = 0;
    std::uint64_t cell = 0;
    for (const std::string& line : lines) {
        const bool smooth = line.starts_with("smooth_triangle");
        if (!smooth && !line.starts_with("triangle")) continue;
        const std::uint64_t triangle = cell++;
        if (!smooth || triangle % 2 != 0) continue;
        Point3 p, n;
        ASSERT_EQ(std::sscanf(line.c_str(), "smooth_triangle { <%lf, %lf, %lf>, <%lf, %lf, %lf>", &p.x, &p.y, &p.z,
                              &n.x, &n.y, &n.z),
                  6);
        const std::uint64_t i = triangle / 2 / grid.rows, j = triangle / 2 % grid.rows;
        const Point3 mine = PointOf(mesh.normals.entries[NodeIndex(grid, i, j)]);
        EXPECT_GT(DotOf(mine, n) / Norm(n), 1 - 1e-4) << i << "," << j;
        ++compared;
    }
    EXPECT_GT(compared, grid.columns * (grid.rows - 2));
}

struct FlawCase {
    std::string name;
    double (*radius)(double);
    std::uint64_t facesPerColumn;    // of the 8 of a 4-row column
    std::uint64_t leftOutPerColumn;  // with a corner that is not finite
};

class Mesh2Flaws : public ::testing::TestWithParam<FlawCase> {};

// A waist closing to one point, one that is a point once written, a row
// without value: the file stays sound and the counts are exact.
TEST_P(Mesh2Flaws, FacesWithoutAreaOrValueAreLeftOut) {
    const FlawCase& c = GetParam();
    for (bool smooth : {false, true}) {
        TempFolder folder;
        CDomeShape shape = FaceOnly(5, 2, 4, smooth);
        shape.m_pSlopeRadius = c.radius;
        const std::uint64_t columns = 10;
        WriteReport report;
        const Mesh2Block mesh = WriteMesh2(shape, folder, &report);
        ExpectSoundMesh(mesh);
        // The undefined row's nodes left out.
        EXPECT_EQ(mesh.vertices.count, 11u * (c.leftOutPerColumn > 0 ? 4u : 5u));
        EXPECT_EQ(mesh.faces.count, c.facesPerColumn * columns) << smooth;
        EXPECT_EQ(report.elements, mesh.faces.count);
        EXPECT_EQ(report.leftOut, c.leftOutPerColumn * columns);
        for (const auto& normal : mesh.normals.entries) EXPECT_NEAR(Norm(PointOf(normal)), 1.0, 2e-6);
        if (!smooth) {
            CDomeShape same = FaceOnly(5, 2, 4);
            same.m_pSlopeRadius = c.radius;
            EXPECT_EQ(report.leftOut, WriteIn(same, folder, FaceFormat::Union).leftOut);
        }
    }
}

// At every node where the union writes a normal, the mesh2's points within
// 0.01 degree the same way, on every catalogue shape, twisted and windowed:
// the union's four products, past the rim and the seam included.
TEST(Mesh2Normals, TheUnionsDirectionAtEveryNodeOfEveryShape) {
    for (auto& [name, shape] : CatalogueShapes(4, 12)) {
        TempFolder folder;
        const Mesh2Block mesh = WriteMesh2(shape, folder);
        if (!mesh.found) continue;
        ASSERT_TRUE(mesh.normals.present) << name;
        const std::uint32_t rows = shape.m_Parallel;
        const Grid grid = GridOf(shape);
        const auto vertexOf = VertexOfNode(mesh, grid);
        std::size_t compared = 0;
        const std::vector<UnionNormal> unionNormals = UnionNormals(shape);
        // Where the union's cells disagree on a node's normal (a profile's
        // jump lands on either side of a neighbour), it has no one normal.
        std::map<std::uint64_t, std::vector<Point3>> byNode;
        for (const UnionNormal& u : unionNormals)
            byNode[TextureIndex(rows, u.i % (shape.m_Meridian * shape.m_Sides), u.j)].push_back(u.normal);
        for (const UnionNormal& u : unionNormals) {
            const auto& all = byNode[TextureIndex(rows, u.i % (shape.m_Meridian * shape.m_Sides), u.j)];
            if (std::any_of(all.begin(), all.end(), [&](const Point3& n) { return AngleDegrees(n, u.normal) > 0.001; }))
                continue;
            const auto at = vertexOf.find(TextureIndex(rows, u.i, u.j));
            if (at == vertexOf.end()) continue;
            const Point3 p = PointOf(mesh.vertices.entries.at(at->second));
            // A node the union puts elsewhere (a window profile's jump) is
            // not the same node.
            if (Norm(Sub(p, Written(u.position))) > 2e-6) continue;
            EXPECT_LT(AngleDegrees(PointOf(mesh.normals.entries.at(at->second)), u.normal), 0.01)
                << name << " node " << u.i << "," << u.j;
            ++compared;
        }
        EXPECT_GT(compared, 0u) << name;
    }
}

// Where the surface creases along the seam, both copies of the seam's
// column have the normals of the nodes one side over, to six decimals.
TEST(Mesh2Normals, TheSeamsNormalsAreThoseOfTheNodesOneSideOver) {
    for (SeamShape& seam : SeamCreaseShapes()) {
        SCOPED_TRACE(seam.name);
        TempFolder folder;
        const Mesh2Block mesh = WriteMesh2(seam.shape, folder);
        ExpectSoundMesh(mesh);
        const Grid grid = GridOf(seam.shape);
        const auto vertexOf = VertexOfNode(mesh, grid);
        ExpectSeamNormalsOfOneSideOver(
            seam.shape,
            [&](std::uint32_t column, std::uint32_t row) -> std::optional<FileNode> {
                const auto vertex = vertexOf.find(NodeIndex(grid, column, row));
                if (vertex == vertexOf.end()) return std::nullopt;
                return FileNode{PointOf(mesh.vertices.entries.at(vertex->second)),
                                PointOf(mesh.normals.entries.at(vertex->second))};
            },
            2e-6, 2e-3);
    }
}

INSTANTIATE_TEST_SUITE_P(Waists, Mesh2Flaws,
                         ::testing::Values(FlawCase{"pinched", RadiusPinchedAtHalf, 6, 0},
                                           FlawCase{"narrow", RadiusNarrowAtHalf, 6, 0},
                                           FlawCase{"undefined", RadiusUndefinedAtHalf, 4, 0 + 4}),
                         [](const auto& info) { return info.param.name; });

// POV-Ray refuses a mesh2 without a triangle; a dome with nothing to draw
// keeps the union's empty declaration, so the file is the union format's.
TEST(Mesh2Empty, NothingToDrawWritesTheUnionFormatsFile) {
    struct Case {
        std::string name;
        void (*setUp)(CDomeShape&);
    };
    const Case cases[] = {
        {"no rows", [](CDomeShape& s) { s.m_Parallel = 0; }},
        {"no columns", [](CDomeShape& s) { s.m_Meridian = 0; }},
        {"no value anywhere",
         [](CDomeShape& s) {
             s.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Napperon");  // divides by zero everywhere
             s.m_Parameter = -1;
             s.SelectFunctions();
         }},
    };
    for (const Case& c : cases) {
        for (bool wire : {false, true}) {
            TempFolder a, b;
            CDomeShape first, second;
            first.m_Wire = second.m_Wire = wire ? 1 : 0;
            c.setUp(first);
            c.setUp(second);
            const WriteReport expected = WriteIn(first, a, FaceFormat::Union);
            const WriteReport actual = WriteIn(second, b, FaceFormat::Mesh2);
            EXPECT_TRUE(SameText(ReadWhole(actual.path), ReadWhole(expected.path))) << c.name;
            EXPECT_EQ(actual.leftOut, expected.leftOut) << c.name;
        }
    }
}

// The short notation reads back as exactly the value "%lf" writes.
TEST(Mesh2Numbers, ShortNotationReadsAsPrintfsSixDecimals) {
    std::vector<double> values = {0.0,       -0.0,       0.5,           -0.5,      1.0,      -1.0,     1e-7,
                                  -1e-7,     4.9999e-7,  -5.0000001e-7, 0.1234565, 123.456,  1e20,     -2.0000004,
                                  0.9999996, -0.9999996, 10.5,          100.0,     0.000001, -0.000001};
    std::mt19937_64 random(12345);
    std::uniform_real_distribution<double> unit(-1.5, 1.5);
    std::uniform_real_distribution<double> exponent(-9, 6);
    for (int k = 0; k < 200000; ++k) values.push_back(unit(random));
    for (int k = 0; k < 20000; ++k) values.push_back(unit(random) * std::pow(10.0, exponent(random)));
    for (double value : values) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%lf", value);
        char text[400];
        const std::string written(text, WriteShort6(text, value));
        ASSERT_FALSE(written.empty());
        double a = 0, b = 0;
        std::from_chars(written.data(), written.data() + written.size(), a);
        std::from_chars(expected, expected + std::strlen(expected), b);
        // from_chars takes no ".5"; POV-Ray does: read it with the zero.
        std::string full = written;
        if (full.starts_with(".")) full.insert(0, "0");
        if (full.starts_with("-.")) full.insert(1, "0");
        ASSERT_EQ(ReadNumber(full), b) << value << " " << written << " " << expected;
        ASSERT_EQ(AsWritten6(value), b) << value;
        EXPECT_FALSE(written.find('.') != std::string::npos && written.ends_with("0")) << written;
        EXPECT_FALSE(written.ends_with(".")) << written;
        EXPECT_FALSE(written.starts_with("0.") || written.starts_with("-0")) << written;
        EXPECT_LE(written.size(), std::strlen(expected));
    }
    char text[64];
    EXPECT_EQ(std::string(text, WriteShort6(text, -0.0000004)), "0");
    EXPECT_EQ(std::string(text, WriteShort6(text, -0.25)), "-.25");
    EXPECT_EQ(std::string(text, WriteShort6(text, 2.0000004)), "2");
    EXPECT_EQ(std::string(text, WriteShort6(text, 0.039260)), ".03926");
}

}  // namespace
