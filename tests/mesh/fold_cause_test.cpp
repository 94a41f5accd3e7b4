// The causes of the solid's folds: where the surface steps, where it
// creases and where it is smooth, and the counts by cause of whole solids.
#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>
#include <string>

#include "formats/dome_writer.h"
#include "formats/print_writer.h"
#include "geometry/dome_shape.h"
#include "mesh/fold_cause.h"
#include "params/dome_file.h"
#include "tests/support/include_test_support.h"

using namespace cupolith;

namespace {

constexpr int kCycloide = 0;
constexpr int kScie = 1;
constexpr int kSinus = 2;
constexpr int kCarreeDecalee = 13;
constexpr int kEpicycloid = 0;
constexpr int kHypocycloid = 1;
constexpr int kCircle = 4;

CDomeShape Shape(int base, int window, double height = 0.3) {
    CDomeShape shape;
    shape.m_BaseIndex = base;
    shape.m_WindowIndex = window;
    shape.m_Height = height;
    shape.m_Wire = 0;
    shape.SelectFunctions();
    return shape;
}

CDomeShape Preset(const char* name) {
    CDomeShape shape;
    LoadDomeFile(std::filesystem::path(CUPOLITH_PRESETS_SOURCE) / (std::string(name) + ".DOM"), shape);
    shape.SelectFunctions();
    return shape;
}

}  // namespace

// A row of the default five-sided dome round the angle 2 pi / 5, where
// Scie and Carree decalee step and Cycloide's arches meet in a kink, and
// round an angle between.
TEST(FoldCause, RowsStepOrCreaseWhereTheirProfilesDo) {
    struct Case {
        const char* what;
        int base;
        int window;
        double at;
        bool steps;
        bool creases;
    };
    const double side = 2 * std::numbers::pi / 5;
    const Case cases[] = {
        {"Scie where it drops", kCircle, kScie, side, true, false},
        {"Scie between its drops", kCircle, kScie, side / 2, false, false},
        {"Carree decalee where it steps", kCircle, kCarreeDecalee, side, true, false},
        {"Cycloide where its arches meet", kCircle, kCycloide, side, false, true},
        {"Cycloide on an arch", kCircle, kCycloide, side / 2, false, false},
        {"Sinus", kCircle, kSinus, side, false, false},
        {"a plain circle", kCircle, 6, side, false, false},
        {"an epicycloid's cusp", kEpicycloid, 6, 0, false, true},
        {"a hypocycloid's cusp", kHypocycloid, 6, 0, false, true},
        {"a hypocycloid between its cusps", kHypocycloid, 6, side / 4, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CDomeShape shape = Shape(c.base, c.window);
        const SurfaceCurve row{&shape, true, 0.5};
        EXPECT_EQ(StepsWithin(row, c.at - 0.05, c.at + 0.07), c.steps);
        EXPECT_EQ(CreasesWithin(row, c.at - 0.05, c.at + 0.07), c.creases);
    }
}

// Down a column, the slope profiles are smooth within the surface.
TEST(FoldCause, ColumnsOfSmoothSlopesNeitherStepNorCrease) {
    const CDomeShape shape = Shape(kCircle, 6);
    const SurfaceCurve column{&shape, false, 0.3};
    EXPECT_FALSE(StepsWithin(column, 0.1, 0.9));
    EXPECT_FALSE(CreasesWithin(column, 0.1, 0.9));
}

// Each fold is counted once, by its cause: the counts add up to the folds,
// and every cause a shape has shows.
TEST(FoldCause, SolidsCountTheirFoldsByCause) {
    struct Case {
        const char* what;
        CDomeShape shape;
        double thickness;
        std::uint32_t meridian;  // 0: the shape's
        bool nearApex;
        bool atJump;
        bool atCusp;
        bool curvature;
    };
    const Case cases[] = {
        {"the smooth hemisphere", Shape(kCircle, 6), 0.02, 0, false, false, false, false},
        {"a hemisphere's wall as thick as its radius", Shape(kCircle, 6), 1, 0, true, false, false, true},
        {"Onion's pointed top", Preset("Onion"), 0.02, 0, true, false, false, false},
        {"Basil's tight curves", Preset("Basil"), 0.02, 0, true, false, false, true},
        {"Templar's stepping base", Preset("Templar"), 0.02, 0, true, true, true, false},
        {"a Scie window", Shape(kCircle, kScie), 0.02, 32, false, true, false, false},
        {"a Carree decalee window", Shape(kCircle, kCarreeDecalee), 0.02, 32, false, true, false, false},
        {"a hypocycloid's cusps", Shape(kHypocycloid, 6), 0.02, 0, true, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CDomeShape shape = c.shape;
        shape.m_Wire = 0;
        shape.m_Thickness = c.thickness;
        if (c.meridian > 0) shape.m_Meridian = c.meridian;
        TempFolder folder;
        WriteOptions options;
        options.folder = folder.path();
        const PrintReport report = WriteDome(shape, "", options, FaceFormat::Stl);
        const FoldCounts& by = report.foldedBy;
        EXPECT_EQ(by.Total(), report.folded);
        EXPECT_EQ(by.nearApex > 0, c.nearApex) << by.nearApex;
        EXPECT_EQ(by.atJump > 0, c.atJump) << by.atJump;
        EXPECT_EQ(by.atCusp > 0, c.atCusp) << by.atCusp;
        EXPECT_EQ(by.curvature > 0, c.curvature) << by.curvature;
        // The causes do not depend on how the columns are shared out.
        options.threads = 4;
        const PrintReport threaded = WriteDome(shape, "", options, FaceFormat::Stl);
        EXPECT_EQ(threaded.foldedBy.nearApex, by.nearApex);
        EXPECT_EQ(threaded.foldedBy.atJump, by.atJump);
        EXPECT_EQ(threaded.foldedBy.atCusp, by.atCusp);
        EXPECT_EQ(threaded.foldedBy.curvature, by.curvature);
    }
}
