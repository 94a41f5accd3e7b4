// The smooth face mesh: stencil, cross products, summed normals, and the
// choice between smooth and plain triangle lines.
#include "mesh/smooth_mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <utility>

#include "geometry/slope_profiles.h"
#include "mesh/grid_counts.h"
#include "mesh/node_mesh.h"
#include "tests/support/include_test_support.h"

using namespace cupolith;

namespace {

constexpr std::string_view kFaceUnionLine = "#declare Dome_Face = union {";
constexpr std::string_view kFaceMaterialLine = "material {FaceMaterial}";

bool SameBits(const Point3& a, const Point3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

class SmoothMeshTest : public ::testing::Test {
protected:
    SmoothMeshTest() {
        shape.m_Smooth = 1;
        shape.m_Wire = 0;
    }
    std::vector<std::string> FaceLines() {
        return LinesBetween(SplitLines(WriteAndRead(shape, folder)), kFaceUnionLine, kFaceMaterialLine);
    }

    TempFolder folder;
    CDomeShape shape;
};

// Cell (0, 1) of the default dome: its corner normals, summed from four
// cross products each, all pass the 0.00001 test.
TEST_F(SmoothMeshTest, DefaultDomeSecondRowLineWithItsTabAndTrailingBlank) {
    const std::vector<std::string> face = FaceLines();
    ASSERT_EQ(face.size(), 8000u);
    EXPECT_EQ(face[2],
              "smooth_triangle { <0.039260, 0.000000, 0.999229>, <0.000015, 0.000000, 0.000387> "
              "<0.039182, 0.002465, 0.999229>, <0.000015, 0.000001, 0.000387>\t"
              "<0.078304, 0.004926, 0.996917>, <0.000061, 0.000004, 0.000771> } ");
    EXPECT_TRUE(face[3].starts_with("smooth_triangle { <0.078304, 0.004926, 0.996917>, "));
}

// At the apex the normals of corners 0 and 1 vanish, so every first-row
// cell writes two plain triangles, in their own format.
TEST_F(SmoothMeshTest, FirstRowCellsArePlainTriangles) {
    const std::vector<std::string> face = FaceLines();
    ASSERT_EQ(face.size(), 100u * 40u * 2u);
    EXPECT_EQ(face[0],
              "triangle { <0.000000, 0.000000, 1.000000>,<0.000000, 0.000000, 1.000000>, "
              "<0.039182, 0.002465, 0.999229> } ");
    EXPECT_EQ(face[1],
              "triangle { <0.039182, 0.002465, 0.999229>,<0.039260, 0.000000, 0.999229>, "
              "<0.000000, 0.000000, 1.000000> } ");
    std::size_t plain = 0;
    for (std::size_t column = 0; column < 100; ++column) {
        for (std::size_t k = 0; k < 2; ++k) {
            const std::string& line = face[column * 80 + k];
            EXPECT_TRUE(line.starts_with("triangle { <")) << column << ": " << line;
            EXPECT_TRUE(line.ends_with(" } ")) << line;
        }
        for (std::size_t row = 1; row < 40; ++row)
            plain += face[column * 80 + 2 * row].starts_with("triangle") +
                     face[column * 80 + 2 * row + 1].starts_with("triangle");
    }
    EXPECT_EQ(plain, 0u);
}

TEST_F(SmoothMeshTest, StencilCornersAreTheFlatCornersBitForBit) {
    shape.m_BaseIndex = 0;  // an outline with some curvature in every coordinate
    shape.m_Twist = 40;
    shape.SelectFunctions();
    const double du = 0.0123, dv = 0.0371;
    for (const auto& [u, v] : {std::pair{0.0, 0.0}, std::pair{1.7, 0.4}, std::pair{6.27, 0.9629}}) {
        ComputeStencil(shape, u, v, du, dv);
        shape.ComputeCorners(u, v, du, dv);
        for (int k = 0; k < 4; ++k) EXPECT_TRUE(SameBits(shape.m_Stencil[k], shape.m_Corner[k])) << k;
        // The other eight lie one grid step around the cell.
        const int offsets[12][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, -1}, {1, -1},
                                    {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0}};
        for (int k = 0; k < 12; ++k) {
            Point3 expected;
            shape.GetPoint(u + offsets[k][0] * du, v + offsets[k][1] * dv, expected);
            EXPECT_NEAR(shape.m_Stencil[k].x, expected.x, 1e-12) << k;
            EXPECT_NEAR(shape.m_Stencil[k].y, expected.y, 1e-12) << k;
            EXPECT_NEAR(shape.m_Stencil[k].z, expected.z, 1e-12) << k;
        }
    }
}

TEST_F(SmoothMeshTest, CrossStencilIsTheCrossProductOfTheTwoEdges) {
    shape.m_Stencil[0] = {0, 0, 0};
    shape.m_Stencil[1] = {1, 0, 0};
    shape.m_Stencil[2] = {0, 1, 0};
    shape.m_Stencil[5] = {1, 2, 3};
    shape.m_Stencil[9] = {-2, 0.5, 4};
    Point3 out{};
    CrossStencil(shape, 0, 1, 2, out);  // (-1, 0, 0) x (0, -1, 0)
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 1);
    CrossStencil(shape, 5, 9, 0, out);  // (3, 1.5, -1) x (1, 2, 3)
    EXPECT_EQ(out.x, 1.5 * 3 - (-1) * 2);
    EXPECT_EQ(out.y, -1 * 1 - 3 * 3);
    EXPECT_EQ(out.z, 3 * 2 - 1.5 * 1);
}

// The sum's order shows in rounding: ((first + second) + fourth) + third.
TEST_F(SmoothMeshTest, SumNormalAddsInItsOwnOrder) {
    const Point3 products[4] = {{1, 0, 1e17}, {1e17, 2, 1}, {-1e17, 3, 1}, {1, 4, -1e17}};
    SumNormal(shape, products, 3);
    EXPECT_EQ(shape.m_Normal[3].x, 0.0);  // ((1 + 1e17) + 1) - 1e17, rounded on the way
    EXPECT_EQ(shape.m_Normal[3].y, 9.0);
    EXPECT_EQ(shape.m_Normal[3].z, 1.0);  // ((1e17 + 1) - 1e17) + 1
}

TEST_F(SmoothMeshTest, NormalsUseTheFourNeighboursOfEachCorner) {
    // A flat stencil in the plane z = 0: each corner's four products point
    // along z, and their sum is four times one cell's area, here 1 x 2.
    const double du = 1, dv = 2;
    const int offsets[12][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, -1}, {1, -1},
                                {2, 0}, {2, 1}, {1, 2}, {0, 2}, {-1, 1}, {-1, 0}};
    for (int k = 0; k < 12; ++k) shape.m_Stencil[k] = {offsets[k][0] * du, offsets[k][1] * dv, 0};
    ComputeNormals(shape);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(shape.m_Normal[k].x, 0) << k;
        EXPECT_EQ(shape.m_Normal[k].y, 0) << k;
        EXPECT_EQ(shape.m_Normal[k].z, -4 * du * dv) << k;
    }
    // Moving one neighbour of corner 0 changes corner 0's normal only.
    shape.m_Stencil[11].z = 1;
    ComputeNormals(shape);
    EXPECT_NE(shape.m_Normal[0].x, 0);
    EXPECT_EQ(shape.m_Normal[1].x, 0);
    EXPECT_EQ(shape.m_Normal[2].x, 0);
    EXPECT_EQ(shape.m_Normal[3].x, 0);
}

TEST(UsableNormal, NeedsAFiniteNormalWithOneComponentAboveTheTolerance) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        Point3 normal;
        bool usable;
    };
    const Case cases[] = {
        {{0, 0, 0}, false},        {{0.00001, -0.00001, 0.00001}, false},
        {{0, 0, 0.0000101}, true}, {{-0.00002, 0, 0}, true},
        {{0, 1, 0}, true},         {{nan, 1, 0}, false},  // one good component is not enough
        {{0, 1, inf}, false},      {{nan, nan, nan}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsUsableNormal(c.normal), c.usable) << c.normal.x << " " << c.normal.y << " " << c.normal.z;
}

TEST_F(SmoothMeshTest, EachTriangleChoosesItsFormatOnItsOwn) {
    for (int k = 0; k < 4; ++k) {
        shape.m_Stencil[k] = {double(k), 0.5, -0.25};
        shape.m_Normal[k] = {0, 0, 1};
    }
    shape.m_Normal[3] = {0, 0, 0.00001};
    const Captured captured = Capture([&](OrderedSink& sink) {
        WriteSmoothTriangle(shape, sink, 0, 1, 2);
        WriteSmoothTriangle(shape, sink, 2, 3, 0);
    });
    EXPECT_EQ(captured.text,
              "smooth_triangle { <0.000000, 0.500000, -0.250000>, <0.000000, 0.000000, 1.000000> "
              "<1.000000, 0.500000, -0.250000>, <0.000000, 0.000000, 1.000000>\t"
              "<2.000000, 0.500000, -0.250000>, <0.000000, 0.000000, 1.000000> } \n"
              "triangle { <2.000000, 0.500000, -0.250000>,<3.000000, 0.500000, -0.250000>, "
              "<0.000000, 0.500000, -0.250000> } \n");
    EXPECT_EQ(captured.elements, 2u);
}

TEST_F(SmoothMeshTest, TriangleWithACornerThatIsNotFiniteIsLeftOut) {
    for (int k = 0; k < 4; ++k) {
        shape.m_Stencil[k] = {double(k), 0, 0};
        shape.m_Normal[k] = {0, 0, 1};
    }
    shape.m_Stencil[1].y = std::numeric_limits<double>::quiet_NaN();
    const Captured captured = Capture([&](OrderedSink& sink) {
        WriteSmoothTriangle(shape, sink, 0, 1, 2);
        WriteSmoothTriangle(shape, sink, 2, 3, 0);
    });
    EXPECT_EQ(captured.text,
              "smooth_triangle { <2.000000, 0.000000, 0.000000>, <0.000000, 0.000000, 1.000000> "
              "<3.000000, 0.000000, 0.000000>, <0.000000, 0.000000, 1.000000>\t"
              "<0.000000, 0.000000, 0.000000>, <0.000000, 0.000000, 1.000000> } \n");
    EXPECT_EQ(captured.elements, 1u);
    EXPECT_EQ(captured.leftOut, 1u);
}

// The summed normal shrinks with the cell: on a fine enough grid it falls
// under the absolute tolerance and the plain format takes over.
TEST_F(SmoothMeshTest, TinyCellsFallBackToPlainTriangles) {
    const Captured coarse = Capture([&](OrderedSink& sink) { WriteSmoothCell(shape, sink, 1.0, 0.5, 0.01, 0.01); });
    EXPECT_EQ(CountStartingWith(SplitLines(coarse.text), "smooth_triangle"), 2u);
    const Captured fine = Capture([&](OrderedSink& sink) { WriteSmoothCell(shape, sink, 1.0, 0.5, 0.0001, 0.0001); });
    EXPECT_EQ(CountStartingWith(SplitLines(fine.text), "triangle { <"), 2u);
}

double OnePlusV(double v) { return 1 + v; }

// A square-root height has no value just above the top (v = -dv), so the
// first row's normals have undefined components next to a large one. Those
// triangles are written plain: POV-Ray cannot read "nan". Nothing is left
// out, since every corner itself is finite.
TEST_F(SmoothMeshTest, NormalsThatAreNotNumbersTurnTrianglesPlain) {
    shape.m_pSlopeRadius = OnePlusV;  // an open top, so the normals do not vanish
    shape.m_pSlopeHeight = SlopeRacineCarree;
    SetGrid(shape, 5, 2, 0, 4, 0);
    WriteOptions options;
    options.folder = folder.path();
    const WriteReport report = WriteIncludeFile(shape, "", options);
    EXPECT_EQ(report.leftOut, 0u);
    EXPECT_EQ(report.elements, 10u * 4u * 2u);
    const std::vector<std::string> face =
        LinesBetween(SplitLines(ReadFile(report.path)), kFaceUnionLine, kFaceMaterialLine);
    ASSERT_EQ(face.size(), 10u * 4u * 2u);
    for (std::size_t column = 0; column < 10; ++column) {
        EXPECT_TRUE(face[column * 8].starts_with("triangle { <")) << face[column * 8];
        EXPECT_TRUE(face[column * 8 + 1].starts_with("triangle { <")) << face[column * 8 + 1];
        EXPECT_TRUE(face[column * 8 + 2].starts_with("smooth_triangle { <")) << face[column * 8 + 2];
    }
    for (const std::string& line : face) EXPECT_EQ(line.find("nan"), std::string::npos) << line;

    // The normal really is half undefined: one component would pass alone.
    ComputeStencil(shape, 0.0, 0.0, (PI_LITERAL + PI_LITERAL) / 10, 0.25);
    ComputeNormals(shape);
    EXPECT_TRUE(std::isnan(shape.m_Normal[0].x) || std::isnan(shape.m_Normal[0].y) || std::isnan(shape.m_Normal[0].z));
    EXPECT_TRUE(std::fabs(shape.m_Normal[0].x) > 0.00001 || std::fabs(shape.m_Normal[0].y) > 0.00001 ||
                std::fabs(shape.m_Normal[0].z) > 0.00001);
}

// A profile closed at both ends, its radius exactly 0 there: the top and
// the rim each one point, as a sphere's poles are.
double ClosedRadius(double v) { return 4 * v * (1 - v); }
double ClosedHeight(double v) { return 1 - std::cos(PI_LITERAL * v); }

// The node mesh's normal at each vertex, by node.
class NodeNormals : public MeshVisitor {
public:
    void Vertex(const MeshVertex& vertex) override { normals[{vertex.column, vertex.row}] = vertex.normal; }
    std::map<std::pair<std::uint32_t, std::uint32_t>, Point3> normals;
};

Point3 Unit(const Point3& a) {
    const double length = std::sqrt(Dot(a, a));
    return {a.x / length, a.y / length, a.z / length};
}

// Where a row closes to one point the union has no normal of its own: the
// node mesh's normal there points the way the union's normals of the
// next row point, out of the dome, at the top as at the rim; round, and
// twisted on the EpiCycloide base.
TEST(PoleNormals, ARowThatClosesToOnePointFacesTheWayOfTheUnionsNextRow) {
    struct Case {
        const char* name;
        int base;
        double twist;
    };
    for (const Case& c : {Case{"round", 4, 0}, Case{"twisted EpiCycloide", 0, 40}}) {
        SCOPED_TRACE(c.name);
        CDomeShape shape;
        SetGrid(shape, 5, 4, 0, 10, 0);
        shape.m_Smooth = 1;
        shape.m_Wire = 0;
        shape.m_BaseIndex = c.base;
        shape.m_Twist = c.twist;
        shape.SelectFunctions();
        shape.m_pSlopeRadius = ClosedRadius;
        shape.m_pSlopeHeight = ClosedHeight;
        const FaceGrid grid = FaceGridOf(shape);
        NodeNormals mesh;
        NodeColumns(shape, NodeGridOf(grid), true).Walk(0, grid.columns, 0, mesh);
        struct Pole {
            const char* name;
            std::uint32_t row, nextRow;
            int corner;  // of the cell whose corner stands at the next row's node
        };
        for (const Pole& pole : {Pole{"top", 0, 1, 0}, Pole{"rim", grid.rows, grid.rows - 1, 3}}) {
            SCOPED_TRACE(pole.name);
            ASSERT_EQ(mesh.normals.count({0, pole.row}), 1u);
            const Point3 normal = mesh.normals.at({0, pole.row});
            std::size_t compared = 0;
            for (std::uint32_t i = 0; i < grid.columns; ++i) {
                // The cell below the node at the top, above it at the rim.
                const std::uint32_t cellRow = pole.corner == 0 ? pole.nextRow : pole.nextRow - 1;
                ComputeStencil(shape, i * grid.du, cellRow * grid.dv, grid.du, grid.dv);
                ComputeNormals(shape);
                const Point3& next = shape.m_Normal[pole.corner];
                if (!IsUsableNormal(next)) continue;
                EXPECT_GT(Dot(normal, Unit(next)), 0.5) << "column " << i;
                ++compared;
            }
            EXPECT_EQ(compared, grid.columns);
        }
    }
}

}  // namespace
