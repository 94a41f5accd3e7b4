// The wire section: its twenty defaults, the order of its lines, ranks,
// node classes, degenerate and non-finite segments.
#include "mesh/wire_frame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "geometry/slope_profiles.h"
#include "tests/support/include_test_support.h"

using namespace cupolith;

namespace {

// Pins down, to the character, the scene text written for a dome's wire frame: a block of
// defaults, then a union of cylinders and joint spheres. Some tests write a whole dome and read it
// back, and WireLines cuts out the lines of the union, which Kind can reduce to short codes so
// that order and counts compare easily. Others fill the shape's corners by hand and call
// WriteCylinder or WriteSphere straight into a captured sink, which also shows how many elements
// were written or left out. The text is compared exactly, so the uneven blanks in the expected
// strings count too.
constexpr std::string_view kWireDefaults =
    "#ifndef  (MainMeridianRadius )\n"
    "        #declare MainMeridianRadius = .03;\n"
    "#end      \n"
    "#ifndef  (SecondaryMeridianRadius)\n"
    "        #declare SecondaryMeridianRadius = .02;\n"
    "#end      \n"
    "#ifndef  (MainParallelRadius)\n"
    "        #declare MainParallelRadius = .02;\n"
    "#end      \n"
    "#ifndef  (SecondaryParallelRadius)\n"
    "        #declare SecondaryParallelRadius = .01;\n"
    "#end      \n"
    "#ifndef  (MainDiagonalRadius)\n"
    "        #declare MainDiagonalRadius = .005;\n"
    "#end      \n"
    "#ifndef  (SecondaryDiagonalRadius)\n"
    "        #declare SecondaryDiagonalRadius = .005;\n"
    "#end      \n"
    "#ifndef  (MainMeridianMaterial )\n"
    "        #declare MainMeridianMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SecondaryMeridianMaterial)\n"
    "        #declare SecondaryMeridianMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (MainParallelMaterial)\n"
    "        #declare MainParallelMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SecondaryParallelMaterial)\n"
    "        #declare SecondaryParallelMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (MainDiagonalMaterial)\n"
    "        #declare MainDiagonalMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SecondaryDiagonalMaterial)\n"
    "        #declare SecondaryDiagonalMaterial = DomeDefault    \n"
    "#end      \n"
    "#ifndef  (SphereMPRadius)\n"
    "        #declare SphereMPRadius = .03;\n"
    "#end      \n"
    "#ifndef  (SphereMpRadius)\n"
    "        #declare SphereMpRadius = .03;\n"
    "#end      \n"
    "#ifndef  (SpheremPRadius)\n"
    "        #declare SpheremPRadius = .02;\n"
    "#end      \n"
    "#ifndef  (SpherempRadius)\n"
    "        #declare SpherempRadius = .02;          \n"
    "#end      \n"
    "#ifndef  (SphereMPMaterial)\n"
    "        #declare SphereMPMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SphereMpMaterial)\n"
    "        #declare SphereMpMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SpheremPMaterial)\n"
    "        #declare SpheremPMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SpherempMaterial)\n"
    "        #declare SpherempMaterial = DomeDefault\n"
    "#end\n";

// Serves twice: it closes the expected head of the file after the defaults, and it marks where
// WireLines starts to cut.
constexpr std::string_view kWireOpening = "#declare Dome_Wire = union {";

// What a wire line is, in one short word: "M"/"m" main/secondary meridian,
// "P"/"p" parallel, "D"/"d" main/secondary diagonal, "S0" to "S3" spheres
// by class.
std::string Kind(const std::string& line) {
    // The search is case-sensitive, and that alone tells the four sphere names apart: the first
    // letter after "Sphere" is the rank of the meridian, the second that of the parallel. No name
    // in the table contains another, so the order of the entries does not affect the result. The
    // digits in "S0" to "S3" are the class numbers that WriteSphere takes.
    const std::pair<std::string_view, std::string_view> kinds[] = {
        {"MainMeridianRadius", "M"},      {"SecondaryMeridianRadius", "m"}, {"MainParallelRadius", "P"},
        {"SecondaryParallelRadius", "p"}, {"MainDiagonalRadius", "D"},      {"SecondaryDiagonalRadius", "d"},
        {"SphereMPRadius", "S0"},         {"SpheremPRadius", "S1"},         {"SphereMpRadius", "S2"},
        {"SpherempRadius", "S3"},
    };
    for (const auto& [identifier, kind] : kinds)
        if (line.find(identifier) != std::string::npos) return std::string(kind);
    // An unknown line comes back whole behind a question mark, so it matches no expected code and
    // a failed comparison shows the line itself.
    return "?" + line;
}

std::vector<std::string> Kinds(const std::vector<std::string>& lines) {
    std::vector<std::string> kinds;
    for (const std::string& line : lines) kinds.push_back(Kind(line));
    return kinds;
}

// Sets m_Face to zero on the caller's own shape, and the change stays after the call. The closing
// marker begins with a blank because the sphere before it leaves one, so this helper suits only a
// union that ends with a joint.
std::vector<std::string> WireLines(CDomeShape& shape, const TempFolder& folder) {
    shape.m_Face = 0;
    return LinesBetween(SplitLines(WriteAndRead(shape, folder)), kWireOpening, " rotate <-90, 0, 0>");
}

// A radius of 1 at every height. The top then stays open instead of shrinking to a point, and the
// parallels there keep their length.
double One(double) { return 1.0; }

// GoogleTest builds a new fixture for each test, so changes to the grid, slopes or corners of the
// shape never reach another test.
class WireFrameTest : public ::testing::Test {
protected:
    TempFolder folder;
    CDomeShape shape;
};

TEST_F(WireFrameTest, TwentyDefaultsComeRightAfterTheMaterial) {
    const std::string text = WriteAndRead(shape, folder);
    const std::string expected =
        "// Cupolith : Dome\n"
        "#declare DomeDefault=material{texture{pigment {color rgb<.8,.8,1>}}}\n" +
        std::string(kWireDefaults) + std::string(kWireOpening) + "\n";
    // Only the head of the file is compared, cut to the expected length, so the check does not
    // depend on what the union holds.
    EXPECT_EQ(text.substr(0, expected.size()), expected);
}

TEST_F(WireFrameTest, DefaultDomeBeginsWithTheFirstColumnsLines) {
    const std::vector<std::string> wire = WireLines(shape, folder);
    ASSERT_GE(wire.size(), 7u);
    // The parallel of cell (0, 0) lies at the apex and is left out.
    EXPECT_EQ(wire[0],
              "cylinder { < 0.000000, 0.000000, 1.000000 >, < 0.039260, 0.000000, 0.999229 >, "
              "MainMeridianRadius  material{MainMeridianMaterial}}");
    // This node lies on a main meridian and a main parallel, hence the MP names.
    EXPECT_EQ(wire[1], "sphere   { < 0.000000, 0.000000, 1.000000 >, SphereMPRadius material{SphereMPMaterial}}");
    // The quarter circle has 40 steps of 2.25 degrees, so parallel 1 has radius sin 2.25 =
    // 0.039260 and height cos 2.25 = 0.999229. One of the 100 columns turns 3.6 degrees: 0.039260
    // * cos 3.6 = 0.039182 and 0.039260 * sin 3.6 = 0.002465. The leading blank was left by the
    // sphere before it.
    EXPECT_EQ(wire[2],
              " cylinder { < 0.039260, 0.000000, 0.999229 >, < 0.039182, 0.002465, 0.999229 >, "
              "SecondaryParallelRadius material{SecondaryParallelMaterial}}");
    EXPECT_EQ(wire[3],
              "cylinder { < 0.039260, 0.000000, 0.999229 >, < 0.078459, 0.000000, 0.996917 >, "
              "MainMeridianRadius  material{MainMeridianMaterial}}");
    // Still on the main meridian but now on a secondary parallel, so the second letter becomes
    // small.
    EXPECT_EQ(wire[4], "sphere   { < 0.039260, 0.000000, 0.999229 >, SphereMpRadius material{SphereMpMaterial}}");
    // One secondary parallel lies between two main ones, so parallel 2 is main again.
    EXPECT_EQ(Kind(wire[5]), "P");
    EXPECT_TRUE(wire[5].starts_with(" cylinder { < 0.078459, 0.000000, 0.996917 >, "));
    EXPECT_EQ(Kind(wire[7]), "S0");
}

// The defaults name every radius too, but WireLines starts after them, so these counts see only
// the elements of the union.
TEST_F(WireFrameTest, DefaultDomeCountsByRankAndClass) {
    const std::vector<std::string> wire = WireLines(shape, folder);
    // 101 x 41 nodes: 21 main meridians (5 apart) and 21 main parallels.
    EXPECT_EQ(CountContaining(wire, "sphere   {"), 4141u);
    // The 101 meridians split into 21 main and 80 secondary, the 41 parallels into 21 and 20. The
    // four classes give 441 + 1680 + 420 + 1600 = 4141, which is every node once.
    EXPECT_EQ(CountContaining(wire, "SphereMPRadius"), 21u * 21u);
    EXPECT_EQ(CountContaining(wire, "SpheremPRadius"), 80u * 21u);
    EXPECT_EQ(CountContaining(wire, "SphereMpRadius"), 21u * 20u);
    EXPECT_EQ(CountContaining(wire, "SpherempRadius"), 80u * 20u);
    // 40 segments per meridian line, the closing meridian at a full turn included.
    EXPECT_EQ(CountContaining(wire, "MainMeridianRadius"), 21u * 40u);
    EXPECT_EQ(CountContaining(wire, "SecondaryMeridianRadius"), 80u * 40u);
    // 100 per parallel line; the 100 of parallel 0, at the apex, are left out.
    EXPECT_EQ(CountContaining(wire, "MainParallelRadius"), 20u * 100u);
    EXPECT_EQ(CountContaining(wire, "SecondaryParallelRadius"), 20u * 100u);
    EXPECT_EQ(CountContaining(wire, "Diagonal"), 0u);
    // Every line after a sphere line begins with the blank it left.
    for (std::size_t i = 1; i < wire.size(); ++i)
        EXPECT_EQ(wire[i].starts_with(" "), wire[i - 1].starts_with("sphere") || wire[i - 1].starts_with(" sphere"))
            << i;
}

TEST_F(WireFrameTest, UnionEndsWithTheLastJointBlankRotationAndBrace) {
    const std::vector<std::string> lines = SplitLines(WriteAndRead(shape, folder));
    const auto rotation = std::find(lines.begin(), lines.end(), " rotate <-90, 0, 0>");
    // Stops the test here if the line is missing, since the next checks read the neighbours of
    // this iterator.
    ASSERT_NE(rotation, lines.end());
    // The last joint is the lower end of the closing meridian, where a main meridian meets a main
    // parallel.
    EXPECT_EQ(Kind(*(rotation - 1)), "S0");
    EXPECT_EQ(*(rotation + 1), "}");
}

// Three sides, one main line each way and an open top (radius 1, height v):
// no segment degenerates, so all eighteen lines are there, in their order.
TEST_F(WireFrameTest, ThreeSidedOpenTopGivesEighteenLinesInOrder) {
    // Three columns and one row give 4 x 2 nodes: 8 spheres, 4 meridian segments and 2 x 3
    // parallel segments, eighteen lines in all.
    SetGrid(shape, 3, 1, 0, 1, 0);
    shape.m_pSlopeRadius = One;
    shape.m_pSlopeHeight = SlopeDroite;
    // Adds only the cylinder's own closing brace; the rank text passed in already closes its
    // material.
    auto cylinder = [](std::string_view a, std::string_view b, std::string_view rank) {
        return "cylinder { < " + std::string(a) + " >, < " + std::string(b) + " >, " + std::string(rank) + "}";
    };
    auto sphere = [](std::string_view at) {
        return "sphere   { < " + std::string(at) + " >, SphereMPRadius material{SphereMPMaterial}}";
    };
    const std::string parallel = "MainParallelRadius material{MainParallelMaterial}";
    // The meridian text has two blanks after the radius, the parallel text just one.
    const std::string meridian = "MainMeridianRadius  material{MainMeridianMaterial}";
    // Nodes at u = 0, 2.094, 4.189, 6.283 (three steps of 6.283185308 / 3).
    const std::string top[4] = {"1.000000, 0.000000, 1.000000", "-0.500000, 0.866025, 1.000000",
                                "-0.500000, -0.866025, 1.000000", "1.000000, 0.000000, 1.000000"};
    // The fourth node closes the turn and falls on the first again. The angle 6.283185308 is
    // slightly more than a full turn, so its sine is a tiny positive number and prints as 0.000000
    // without a minus sign.
    const std::string rim[4] = {"1.000000, 0.000000, 0.000000", "-0.500000, 0.866025, 0.000000",
                                "-0.500000, -0.866025, 0.000000", "1.000000, 0.000000, 0.000000"};
    // Each column writes its upper parallel forwards, its meridian and the upper joint, then the
    // rim parallel backwards and the rim joint. The last column differs: the closing meridian and
    // its upper joint come before the rim parallel, and the closing rim joint ends the list. A
    // blank opens each line that follows a sphere.
    const std::vector<std::string> expected = {
        cylinder(top[0], top[1], parallel),
        cylinder(top[0], rim[0], meridian),
        sphere(top[0]),
        " " + cylinder(rim[1], rim[0], parallel),
        sphere(rim[0]),
        " " + cylinder(top[1], top[2], parallel),
        cylinder(top[1], rim[1], meridian),
        sphere(top[1]),
        " " + cylinder(rim[2], rim[1], parallel),
        sphere(rim[1]),
        " " + cylinder(top[2], top[3], parallel),
        cylinder(top[2], rim[2], meridian),
        sphere(top[2]),
        " " + cylinder(top[3], rim[3], meridian),
        sphere(top[3]),
        " " + cylinder(rim[3], rim[2], parallel),
        sphere(rim[2]),
        " " + sphere(rim[3]),
    };
    EXPECT_EQ(WireLines(shape, folder), expected);
}

// With the default slopes the top nodes meet in one point, so the three upper parallel segments
// have no length and eighteen lines become fifteen. The four joints at the apex are all still
// written, one for each meridian.
TEST_F(WireFrameTest, ThreeSidedDomeLeavesOutItsApexParallels) {
    SetGrid(shape, 3, 1, 0, 1, 0);
    const std::vector<std::string> expected = {"M", "S0", "P", "S0", "M", "S0", "P", "S0",
                                               "M", "S0", "M", "S0", "P", "S0", "S0"};
    EXPECT_EQ(Kinds(WireLines(shape, folder)), expected);
}

TEST_F(WireFrameTest, DiagonalsSitBetweenParallelMeridianAndSphere) {
    SetGrid(shape, 3, 1, 0, 2, 0);
    shape.m_pSlopeRadius = One;
    shape.m_MainDiagonal = 1.0;
    shape.m_SecondaryDiagonal = 1.0;
    const std::vector<std::string> kinds = Kinds(WireLines(shape, folder));
    // Two cells of five lines each, then the rim parallel and its joint, make the twelve entries
    // compared below.
    const std::vector<std::string> firstColumn = {"P", "D", "M", "d", "S0", "P", "D", "M", "d", "S0", "P", "S0"};
    ASSERT_GE(kinds.size(), firstColumn.size());
    EXPECT_EQ(std::vector<std::string>(kinds.begin(), kinds.begin() + 12), firstColumn);

    shape.m_SecondaryDiagonal = 0.0;
    const std::vector<std::string> mainOnly = Kinds(WireLines(shape, folder));
    EXPECT_EQ(std::vector<std::string>(mainOnly.begin(), mainOnly.begin() + 4),
              (std::vector<std::string>{"P", "D", "M", "S0"}));
    // One main diagonal for each cell, three columns by two rows.
    EXPECT_EQ(std::count(mainOnly.begin(), mainOnly.end(), "D"), 3 * 2);
    EXPECT_EQ(std::count(mainOnly.begin(), mainOnly.end(), "d"), 0);
}

// The main diagonal runs from corner 0 to corner 2, the secondary from 1 to 3.
TEST_F(WireFrameTest, DiagonalsJoinOppositeCorners) {
    // The corners go round a unit square in order, so 0 to 2 and 1 to 3 are its two diagonals.
    shape.m_Corner[0] = {0, 0, 0};
    shape.m_Corner[1] = {1, 0, 0};
    shape.m_Corner[2] = {1, 1, 0};
    shape.m_Corner[3] = {0, 1, 0};
    const Captured captured = Capture([&](OrderedSink& sink) {
        // The last two arguments are the switch that enables the segment and the flag for
        // secondary rank; the rank has no effect on a diagonal's names.
        WriteCylinder(shape, sink, 0, 2, kMainDiagonalSegment, 1, 1);
        WriteCylinder(shape, sink, 1, 3, kSecondaryDiagonalSegment, 1, 1);
    });
    EXPECT_EQ(captured.text,
              "cylinder { < 0.000000, 0.000000, 0.000000 >, < 1.000000, 1.000000, 0.000000 >, "
              "MainDiagonalRadius material{MainDiagonalMaterial}}\n"
              "cylinder { < 1.000000, 0.000000, 0.000000 >, < 0.000000, 1.000000, 0.000000 >, "
              "SecondaryDiagonalRadius material{SecondaryDiagonalMaterial}}\n");
}

TEST_F(WireFrameTest, NoSecondaryLinesLeaveTwoSphereClasses) {
    // The grid numbers are sides, main meridians per side, secondary ones after each, main
    // parallels and secondary ones after each. Here 5 * 4 * (0 + 1) = 20 columns and 20 * (1 + 1)
    // = 40 rows give 21 x 41 nodes.
    SetGrid(shape, 5, 4, 0, 20, 1);
    std::vector<std::string> kinds = Kinds(WireLines(shape, folder));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "m"), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "S1") + std::count(kinds.begin(), kinds.end(), "S3"), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "S0") + std::count(kinds.begin(), kinds.end(), "S2"), 21 * 41);

    // The other way round: 5 * 4 * (4 + 1) = 100 columns and 20 rows give 101 x 21 nodes, and now
    // it is the secondary parallels that are absent.
    SetGrid(shape, 5, 4, 4, 20, 0);
    kinds = Kinds(WireLines(shape, folder));
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "p"), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "S2") + std::count(kinds.begin(), kinds.end(), "S3"), 0);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "S0") + std::count(kinds.begin(), kinds.end(), "S1"), 101 * 21);
}

// No rows (a zero main parallel count): each column writes its segment of
// parallel 0 backwards and its joint; the last joint closes the union.
TEST_F(WireFrameTest, NoRowsWriteOnlyParallelZero) {
    SetGrid(shape, 3, 1, 0, 0, 0);
    shape.m_pSlopeRadius = One;
    shape.m_pSlopeHeight = SlopeDroite;
    const std::string parallel = "MainParallelRadius material{MainParallelMaterial}}";
    // These segments run backwards like the rim parallels of a dome with rows, but at height 1,
    // because parallel 0 is the top one.
    const std::vector<std::string> expected = {
        "cylinder { < -0.500000, 0.866025, 1.000000 >, < 1.000000, 0.000000, 1.000000 >, " + parallel,
        "sphere   { < 1.000000, 0.000000, 1.000000 >, SphereMPRadius material{SphereMPMaterial}}",
        " cylinder { < -0.500000, -0.866025, 1.000000 >, < -0.500000, 0.866025, 1.000000 >, " + parallel,
        "sphere   { < -0.500000, 0.866025, 1.000000 >, SphereMPRadius material{SphereMPMaterial}}",
        " cylinder { < 1.000000, 0.000000, 1.000000 >, < -0.500000, -0.866025, 1.000000 >, " + parallel,
        "sphere   { < -0.500000, -0.866025, 1.000000 >, SphereMPRadius material{SphereMPMaterial}}",
        " sphere   { < 1.000000, 0.000000, 1.000000 >, SphereMPRadius material{SphereMPMaterial}}",
    };
    EXPECT_EQ(WireLines(shape, folder), expected);

    // With the catalogue's closed top the segments vanish; the joints stay.
    CDomeShape closed;
    // A new shape is needed because the first one has had both its slopes replaced. The joints
    // number four: one for each of the three columns and one for the closing meridian.
    SetGrid(closed, 3, 1, 0, 0, 0);
    EXPECT_EQ(Kinds(WireLines(closed, folder)), (std::vector<std::string>{"S0", "S0", "S0", "S0"}));
}

// Without columns no sphere is written, so the rotation line has no leading blank. WireLines would
// not find its closing marker, and the test therefore sets m_Face itself and checks the end of the
// whole text.
TEST_F(WireFrameTest, NoColumnsWriteAnEmptyUnion) {
    SetGrid(shape, 0, 4, 4, 20, 1);
    shape.m_Face = 0;
    const std::string text = WriteAndRead(shape, folder);
    EXPECT_TRUE(text.ends_with(std::string(kWireOpening) + "\nrotate <-90, 0, 0>\n}\n")) << text;
}

TEST_F(WireFrameTest, SegmentsWithinTheToleranceAreLeftOut) {
    struct Case {
        Point3 a;
        Point3 b;
        bool written;
    };
    // The tolerance holds for each axis alone, not for the length. A step of 0.00001 on all three
    // axes is about 0.0000173 long and is left out, while 0.000011 on a single axis is written.
    // The limit itself still counts as too short, and the sign of a difference does not matter.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, false},
        {{0, 0, 0}, {0.00001, 0.00001, 0.00001}, false},
        {{0, 0, 0}, {-0.00001, 0.00001, -0.00001}, false},
        {{0, 0, 0}, {0.000011, 0, 0}, true},
        {{0, 0, 0}, {0, 0, -0.000011}, true},
        {{5, 5, 5}, {5, 5.5, 5}, true},
    };
    for (const Case& c : cases) {
        shape.m_Corner[0] = c.a;
        shape.m_Corner[1] = c.b;
        const Captured captured =
            Capture([&](OrderedSink& sink) { WriteCylinder(shape, sink, 0, 1, kMeridianSegment, 1, 0); });
        EXPECT_EQ(!captured.text.empty(), c.written) << c.b.x << " " << c.b.y << " " << c.b.z;
        // A segment that is too short is simply not written. It does not add to leftOut, which
        // counts non-finite elements.
        EXPECT_EQ(captured.elements, c.written ? 1u : 0u);
        EXPECT_EQ(captured.leftOut, 0u);
    }
}

TEST_F(WireFrameTest, DisabledCylinderWritesNothing) {
    // The ends lie a full unit apart, so only the switch of zero can keep this cylinder out.
    shape.m_Corner[0] = {0, 0, 0};
    shape.m_Corner[1] = {1, 0, 0};
    const Captured captured =
        Capture([&](OrderedSink& sink) { WriteCylinder(shape, sink, 0, 1, kMainDiagonalSegment, 0, 0); });
    EXPECT_EQ(captured.text, "");
}

TEST_F(WireFrameTest, RankPicksTheIdentifiersOfMeridiansAndParallelsOnly) {
    shape.m_Corner[0] = {0, 0, 0};
    shape.m_Corner[1] = {0.5, -1.25, 2};
    const Captured captured = Capture([&](OrderedSink& sink) {
        // Kinds 0 to 3 are meridian, parallel, main diagonal and secondary diagonal, each tried
        // with both ranks. The rank changes the names for kinds 0 and 1, while each diagonal
        // writes the same line twice.
        for (int kind = 0; kind < 4; ++kind)
            for (int secondary = 0; secondary < 2; ++secondary) WriteCylinder(shape, sink, 0, 1, kind, 1, secondary);
    });
    const std::string ends = "< 0.000000, 0.000000, 0.000000 >, < 0.500000, -1.250000, 2.000000 >, ";
    EXPECT_EQ(captured.text, "cylinder { " + ends + "MainMeridianRadius  material{MainMeridianMaterial}}\n" +
                                 "cylinder { " + ends +
                                 "SecondaryMeridianRadius  material{SecondaryMeridianMaterial}}\n" + "cylinder { " +
                                 ends + "MainParallelRadius material{MainParallelMaterial}}\n" + "cylinder { " + ends +
                                 "SecondaryParallelRadius material{SecondaryParallelMaterial}}\n" + "cylinder { " +
                                 ends + "MainDiagonalRadius material{MainDiagonalMaterial}}\n" + "cylinder { " + ends +
                                 "MainDiagonalRadius material{MainDiagonalMaterial}}\n" + "cylinder { " + ends +
                                 "SecondaryDiagonalRadius material{SecondaryDiagonalMaterial}}\n" + "cylinder { " +
                                 ends + "SecondaryDiagonalRadius material{SecondaryDiagonalMaterial}}\n");
}

TEST_F(WireFrameTest, SpheresByClassEndWithTheNextLinesBlank) {
    // The values test rounding to six decimals: -0.0000004 becomes zero but keeps its minus sign,
    // 1e-7 becomes plain zero, and 123.4567896 rounds up to 123.456790.
    shape.m_Corner[2] = {-0.0000004, 1e-7, 123.4567896};
    const Captured captured = Capture([&](OrderedSink& sink) {
        for (int nodeClass = 0; nodeClass < 4; ++nodeClass) WriteSphere(shape, sink, 2, nodeClass);
    });
    const std::string at = "sphere   { < -0.000000, 0.000000, 123.456790 >, ";
    // Each sphere ends with a line break and one blank, even the last, and that blank is what
    // indents the line after a joint.
    EXPECT_EQ(captured.text, at + "SphereMPRadius material{SphereMPMaterial}}\n " + at +
                                 "SpheremPRadius material{SpheremPMaterial}}\n " + at +
                                 "SphereMpRadius material{SphereMpMaterial}}\n " + at +
                                 "SpherempRadius material{SpherempMaterial}}\n ");
}

TEST_F(WireFrameTest, NonFiniteEndsAreLeftOutAndCounted) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // One bad coordinate is enough to drop an element, at either end of a cylinder. Corner 3 is
    // used for both ends of one segment to show that NaN is counted as left out and not passed
    // over as a segment without length.
    shape.m_Corner[0] = {0, 0, 0};
    shape.m_Corner[1] = {nan, 0, 1};
    shape.m_Corner[2] = {0, -inf, 0};
    shape.m_Corner[3] = {nan, nan, nan};
    const Captured captured = Capture([&](OrderedSink& sink) {
        WriteCylinder(shape, sink, 0, 1, kMeridianSegment, 1, 0);
        WriteCylinder(shape, sink, 2, 0, kParallelSegment, 1, 0);
        WriteCylinder(shape, sink, 3, 3, kParallelSegment, 1, 0);
        WriteCylinder(shape, sink, 3, 0, kMainDiagonalSegment, 0, 0);  // disabled: not an element
        WriteSphere(shape, sink, 1, 0);
        WriteSphere(shape, sink, 2, 3);
        WriteSphere(shape, sink, 0, 1);
    });
    EXPECT_EQ(captured.text,
              "sphere   { < 0.000000, 0.000000, 0.000000 >, SpheremPRadius material{SpheremPMaterial}}\n ");
    EXPECT_EQ(captured.elements, 1u);
    // Three cylinders and two spheres. The disabled cylinder has a NaN end as well but is not
    // counted, so the switch takes precedence over the check for finite values.
    EXPECT_EQ(captured.leftOut, 5u);
}

}  // namespace
