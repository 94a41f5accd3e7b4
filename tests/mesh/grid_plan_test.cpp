// The plan of a write's grids: the sections that are on with their counts'
// own grids, the cells the progress counts, and the walks of the formats of
// shared vertices, the wire frame on the faces' walk only where the two
// grids are one.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "mesh/grid_plan.h"
#include "tests/support/include_test_support.h"

using namespace cupolith;

namespace {

struct PlanCase {
    std::string name;
    void (*setUp)(CDomeShape&);
    std::uint64_t cells;  // as the include files count them
    bool faces, wireOwn, wireOnFaces;
    std::uint64_t walkedCells;
};

std::vector<PlanCase> PlanCases() {
    // The default dome: 5 sides x 4 x (4 + 1) meridians, 20 x (1 + 1) rows,
    // with the face grid the window gives it.
    return {
        {"one_grid", [](CDomeShape&) {}, 2 * 4000, true, false, true, 4000},
        {"wire_on_a_grid_of_its_own",
         [](CDomeShape& s) {
             s.m_Meridian = 6;
             s.m_Parallel = 10;
         },
         300 + 4000, true, true, false, 300 + 4000},
        {"same_columns_other_rows", [](CDomeShape& s) { s.m_Parallel = 39; }, 3900 + 4000, true, true, false,
         3900 + 4000},
        {"face_alone", [](CDomeShape& s) { s.m_Wire = 0; }, 4000, true, false, false, 4000},
        {"wire_alone", [](CDomeShape& s) { s.m_Face = 0; }, 4000, false, true, false, 4000},
        // A wire frame without rows counts a cell per column.
        {"wire_without_rows",
         [](CDomeShape& s) {
             s.m_Face = 0;
             s.m_MainParallel = 0;
         },
         100, false, true, false, 100},
        {"face_without_rows",
         [](CDomeShape& s) {
             s.m_Wire = 0;
             s.m_Parallel = 0;
         },
         0, false, false, false, 0},
        {"wire_beside_faces_without_rows", [](CDomeShape& s) { s.m_Parallel = 0; }, 4000, false, true, false, 4000},
    };
}

void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }

class GridPlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(GridPlanTest, HoldsTheSectionsThatAreOnAndTheirWalks) {
    const PlanCase& c = GetParam();
    CDomeShape shape;
    c.setUp(shape);
    const GridPlan grids = PlanGrids(shape);
    ASSERT_EQ(grids.face.has_value(), shape.m_Face != 0);
    ASSERT_EQ(grids.wire.has_value(), shape.m_Wire != 0);
    if (grids.face) {
        const FaceGrid own = FaceGridOf(shape);
        EXPECT_EQ(grids.face->columns, own.columns);
        EXPECT_EQ(grids.face->rows, own.rows);
        EXPECT_EQ(grids.face->du, own.du);
    }
    if (grids.wire) {
        const WireGrid own = WireGridOf(shape);
        EXPECT_EQ(grids.wire->columns, own.columns);
        EXPECT_EQ(grids.wire->rows, own.rows);
        EXPECT_EQ(grids.wire->meridianPeriod, own.meridianPeriod);
    }
    EXPECT_FALSE(grids.empty());
    EXPECT_EQ(grids.cells, c.cells);
    const MeshWalks& walks = grids.walks;
    EXPECT_EQ(walks.faces, c.faces);
    EXPECT_EQ(walks.wireOwn, c.wireOwn);
    EXPECT_EQ(walks.wireOnFaces, c.wireOnFaces);
    EXPECT_EQ(walks.cells, c.walkedCells);
    // The faces' walk draws the wire frame's lines exactly when it carries
    // them; the wire's own walk draws lines alone.
    EXPECT_TRUE(walks.faceParts.triangles);
    EXPECT_EQ(walks.faceParts.lines, c.wireOnFaces);
    EXPECT_TRUE(walks.wireParts.lines);
    EXPECT_FALSE(walks.wireParts.triangles);
    EXPECT_FALSE(walks.wireParts.normals);
}

INSTANTIATE_TEST_SUITE_P(Shapes, GridPlanTest, ::testing::ValuesIn(PlanCases()),
                         [](const auto& info) { return info.param.name; });

TEST(GridPlan, TheWalksTakeSmoothnessAndDiagonalsFromTheRecord) {
    CDomeShape shape;
    shape.m_Smooth = 1;
    shape.m_MainDiagonal = 1.0;
    GridPlan grids = PlanGrids(shape);
    EXPECT_TRUE(grids.walks.faceParts.normals);
    EXPECT_TRUE(grids.walks.faceParts.mainDiagonals);
    EXPECT_FALSE(grids.walks.faceParts.secondaryDiagonals);
    shape.m_Smooth = 0;
    shape.m_MainDiagonal = 0.0;
    shape.m_SecondaryDiagonal = 1.0;
    shape.m_Meridian = 6;  // the wire frame on a grid of its own
    grids = PlanGrids(shape);
    EXPECT_FALSE(grids.walks.faceParts.normals);
    EXPECT_FALSE(grids.walks.wireParts.mainDiagonals);
    EXPECT_TRUE(grids.walks.wireParts.secondaryDiagonals);
}

TEST(GridPlan, BothSectionsOffPlanNothing) {
    CDomeShape shape;
    shape.m_Face = 0;
    shape.m_Wire = 0;
    SetGrid(shape, 150, 65000, 65000, 65000, 65000);  // not counted
    const GridPlan grids = PlanGrids(shape);
    EXPECT_TRUE(grids.empty());
    EXPECT_EQ(grids.cells, 0u);
    EXPECT_FALSE(grids.walks.faces);
    EXPECT_FALSE(grids.walks.wireOwn);
}

TEST(GridPlan, RefusesAGridTooLargeOnlyInASectionThatIsOn) {
    CDomeShape shape;
    shape.m_Meridian = 4225065000u;
    shape.m_Sides = 150;
    EXPECT_THROW(PlanGrids(shape), GridTooLarge);
    shape.m_Face = 0;
    EXPECT_NO_THROW(PlanGrids(shape));
    // Both too large: the wire frame's counts are named.
    shape.m_Face = 1;
    shape.m_MainMeridian = 65000;
    shape.m_SecondaryMeridian = 65000;
    try {
        PlanGrids(shape);
        FAIL() << "not refused";
    } catch (const GridTooLarge& error) {
        EXPECT_NE(std::string(error.what()).find("wire frame"), std::string::npos) << error.what();
    }
}

// The largest counts: both sections' cells together pass 64 bits and
// saturate.
TEST(GridPlan, CellsSaturateInsteadOfWrapping) {
    CDomeShape shape;
    shape.m_Sides = 1;
    shape.m_Meridian = 4294967295u;
    shape.m_Parallel = 4294967295u;
    shape.m_MainMeridian = 65535;
    shape.m_SecondaryMeridian = 65535;
    shape.m_MainParallel = 65535;
    shape.m_SecondaryParallel = 65535;
    EXPECT_EQ(PlanGrids(shape).cells, UINT64_MAX);
}

}  // namespace
