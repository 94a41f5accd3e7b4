// The reference writer on the include file's known lines: if it were wrong,
// the identity test would hold the fast writer to a wrong text.
#include "bench/baseline_writer.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/include_writer.h"
#include "geometry/dome_shape.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

// Runs the reference writer on small variations of the default dome and checks the include text it
// returns. Baseline captures that text, Lines splits it, and CountPrefix and IndexOf find elements
// in it, so a test can check exact lines, their order and their totals. FaceOnly and WireOnly
// switch one section off to keep line positions and counts simple. The later tests cover elements
// that are not finite, naming, oversized grids and a render by POV-Ray itself.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // A last line without a newline still counts, while a final newline adds no empty line:
        // "a\n" gives one line and "a\nb" gives two.
        if (end == std::string::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::size_t CountPrefix(const std::vector<std::string>& lines, std::string_view prefix) {
    std::size_t n = 0;
    // A match adds 1. The prefix must start in column 0, so callers count "sphere" and " sphere"
    // separately, and "triangle" does not match "smooth_triangle".
    for (const std::string& line : lines) n += line.starts_with(prefix);
    return n;
}

std::size_t IndexOf(const std::vector<std::string>& lines, std::string_view line) {
    for (std::size_t k = 0; k < lines.size(); ++k)
        if (lines[k] == line) return k;
    // The size stands for "not found", so a caller has to check the result before using it as an
    // index.
    return lines.size();
}

std::string Baseline(CDomeShape& shape, std::string_view name = "", BaselineReport* report = nullptr) {
    std::string text;
    // The report is copied out only after the writer returns; if it throws, the caller's report
    // stays as it was.
    const BaselineReport r = WriteBaselineInclude(shape, name, text);
    if (report) *report = r;
    return text;
}

// The dialog's defaults with one section on.
CDomeShape FaceOnly() {
    CDomeShape shape;
    shape.m_Wire = 0;
    return shape;
}

CDomeShape WireOnly() {
    CDomeShape shape;
    shape.m_Face = 0;
    return shape;
}

}  // namespace

TEST(BaselineWriter, WritesTheDefaultFlatFaces) {
    CDomeShape shape = FaceOnly();
    BaselineReport report;
    const std::vector<std::string> lines = Lines(Baseline(shape, "", &report));
    // Stops the test here if the text is too short for the fixed indices below.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[0], "// Cupolith : Dome");
    EXPECT_EQ(lines[1], "#declare DomeDefault=material{texture{pigment {color rgb<.8,.8,1>}}}");
    EXPECT_EQ(lines[2], "#ifndef  (FaceMaterial )");
    EXPECT_EQ(lines[3], "        #declare FaceMaterial = DomeDefault");
    EXPECT_EQ(lines[4], "#end      ");
    EXPECT_EQ(lines[5], "#declare Dome_Face = union {");
    // Row 0 touches the top, so two corners of this triangle coincide. The flat mesh writes it all
    // the same, which keeps two triangles in every cell.
    EXPECT_EQ(lines[6],
              "triangle { <0.000000, 0.000000, 1.000000>, <0.000000, 0.000000, 1.000000>, <0.039182, 0.002465, "
              "0.999229> }");
    EXPECT_EQ(lines[7],
              "triangle { <0.039182, 0.002465, 0.999229>, <0.039260, 0.000000, 0.999229>, <0.000000, 0.000000, "
              "1.000000> }");
    // 100 columns times 40 rows times 2 triangles.
    EXPECT_EQ(CountPrefix(lines, "triangle { <"), 8000u);
    // Six lines come before the first triangle, and the material, the rotation and the closing
    // brace follow the last.
    EXPECT_EQ(lines.size(), 6u + 8000u + 3u);
    EXPECT_EQ(lines[lines.size() - 3], "material {FaceMaterial}");
    EXPECT_EQ(lines[lines.size() - 2], "rotate <-90, 0, 0>");
    EXPECT_EQ(lines.back(), "}");
    EXPECT_TRUE(report.written);
    EXPECT_EQ(report.elements, 8000u);
    EXPECT_EQ(report.leftOut, 0u);
}

TEST(BaselineWriter, WritesTheDefaultWireFrameFirst) {
    CDomeShape shape;
    const std::string text = Baseline(shape, "my dome");
    const std::vector<std::string> lines = Lines(text);
    EXPECT_EQ(lines[0], "// Cupolith : my_dome");
    EXPECT_EQ(lines[2], "#ifndef  (MainMeridianRadius )");
    EXPECT_EQ(lines[36], "        #declare SecondaryDiagonalMaterial = DomeDefault    ");
    EXPECT_EQ(lines[48], "        #declare SpherempRadius = .02;          ");
    EXPECT_EQ(lines[61], "#end");
    const std::size_t open = IndexOf(lines, "#declare my_dome_Wire = union {");
    // This assertion has to stop the test, since every index below is relative to open.
    ASSERT_EQ(open, 62u);
    // Cells are walked down a column: the meridian segment and sphere of row 0 come first, then
    // the parallel, meridian and sphere of row 1. Parallel 0 is missing because its ends meet at
    // the top.
    EXPECT_EQ(lines[open + 1],
              "cylinder { < 0.000000, 0.000000, 1.000000 >, < 0.039260, 0.000000, 0.999229 >, MainMeridianRadius  "
              "material{MainMeridianMaterial}}");
    EXPECT_EQ(lines[open + 2],
              "sphere   { < 0.000000, 0.000000, 1.000000 >, SphereMPRadius material{SphereMPMaterial}}");
    EXPECT_EQ(lines[open + 3],
              " cylinder { < 0.039260, 0.000000, 0.999229 >, < 0.039182, 0.002465, 0.999229 >, "
              "SecondaryParallelRadius material{SecondaryParallelMaterial}}");
    EXPECT_EQ(lines[open + 4],
              "cylinder { < 0.039260, 0.000000, 0.999229 >, < 0.078459, 0.000000, 0.996917 >, MainMeridianRadius  "
              "material{MainMeridianMaterial}}");
    EXPECT_EQ(lines[open + 5],
              "sphere   { < 0.039260, 0.000000, 0.999229 >, SphereMpRadius material{SphereMpMaterial}}");
    EXPECT_TRUE(lines[open + 6].starts_with(" cylinder {") &&
                lines[open + 6].ends_with("MainParallelRadius material{MainParallelMaterial}}"));
    // One sphere for each crossing of 101 meridians and 41 parallels: 101 * 41 = 4141. Some
    // element lines begin with a space, hence the two counts.
    EXPECT_EQ(CountPrefix(lines, "sphere") + CountPrefix(lines, " sphere"), 4141u);
    // 21 main and 80 secondary meridians of 40 segments each, 21 main and 20
    // secondary parallels of 100, less parallel 0 at the top.
    EXPECT_EQ(text.find("\n rotate <-90, 0, 0>\n}\n#ifndef  (FaceMaterial )\n") != std::string::npos, true);
    EXPECT_TRUE(text.ends_with("material {FaceMaterial}\nrotate <-90, 0, 0>\n}\n"));
}

TEST(BaselineWriter, WritesTheThreeSidedWireFrameInItsOrder) {
    CDomeShape shape = WireOnly();
    // Three sides with one main meridian each and no secondary ones give 3 columns, and one main
    // parallel gives a single row, so the whole order fits in a short string.
    shape.m_Sides = 3;
    shape.m_MainMeridian = 1;
    shape.m_SecondaryMeridian = 0;
    shape.m_MainParallel = 1;
    shape.m_SecondaryParallel = 0;
    const std::vector<std::string> lines = Lines(Baseline(shape));
    const std::size_t open = IndexOf(lines, "#declare Dome_Wire = union {");
    ASSERT_LT(open, lines.size());
    std::string kinds;
    // The bound leaves out the last two lines, the rotation and the closing brace.
    for (std::size_t k = open + 1; k + 2 < lines.size(); ++k) {
        // Drops the one leading space that some elements carry, so both forms are recognised.
        const std::string_view line = std::string_view(lines[k]).substr(lines[k][0] == ' ' ? 1 : 0);
        if (line.starts_with("cylinder")) {
            EXPECT_TRUE(line.find("MainMeridianRadius") != std::string::npos ||
                        line.find("MainParallelRadius") != std::string::npos)
                << line;
            kinds += line.find("Meridian") != std::string::npos ? 'M' : 'P';
        } else if (line.starts_with("sphere")) {
            EXPECT_NE(line.find("SphereMPRadius"), std::string::npos) << line;
            kinds += 's';
        }
    }
    // Parallel 0 lies at the top, where its ends coincide: left out.
    EXPECT_EQ(kinds,
              "MsPs"
              "MsPs"
              "MsMsPs"
              "s");
    EXPECT_EQ(lines[lines.size() - 2], " rotate <-90, 0, 0>");
}

TEST(BaselineWriter, WritesDiagonalsBetweenParallelAndMeridian) {
    CDomeShape shape = WireOnly();
    shape.m_MainDiagonal = 1.0;
    shape.m_SecondaryDiagonal = 1.0;
    const std::vector<std::string> lines = Lines(Baseline(shape));
    const std::size_t open = IndexOf(lines, "#declare Dome_Wire = union {");
    // Cell (0, 0), whose parallel at the top has coinciding ends, then cell
    // (0, 1): parallel, main diagonal, meridian, secondary diagonal, sphere.
    const char* const expected[] = {"MainDiagonalRadius", "MainMeridianRadius",      "SecondaryDiagonalRadius",
                                    "SphereMPRadius",     "SecondaryParallelRadius", "MainDiagonalRadius",
                                    "MainMeridianRadius", "SecondaryDiagonalRadius", "SphereMpRadius"};
    for (std::size_t k = 0; k < std::size(expected); ++k)
        EXPECT_NE(lines[open + 1 + k].find(expected[k]), std::string::npos) << k << ": " << lines[open + 1 + k];
    // The sum is 4040 + 4000 + 8000 = 16040 cylinders; both spellings of the prefix are needed to
    // reach it.
    EXPECT_EQ(CountPrefix(lines, "cylinder { <") + CountPrefix(lines, " cylinder { <"),
              // meridians, parallels less the 100 at the top, both diagonals
              101u * 40u + (100u * 41u - 100u) + 2u * 100u * 40u);
}

TEST(BaselineWriter, WritesAGridWithoutRows) {
    CDomeShape face = FaceOnly();
    face.m_Parallel = 0;
    EXPECT_TRUE(
        Baseline(face).ends_with("#declare Dome_Face = union {\nmaterial {FaceMaterial}\nrotate <-90, 0, 0>\n}\n"));

    // The wire frame walks no cell: each column's parallel 0 (left out at the
    // top) and its sphere, then the last column's far sphere.
    CDomeShape wire = WireOnly();
    wire.m_MainParallel = 0;
    const std::vector<std::string> lines = Lines(Baseline(wire));
    const std::size_t open = IndexOf(lines, "#declare Dome_Wire = union {");
    // One sphere for each of the 101 meridians, then the rotation and the closing brace.
    ASSERT_EQ(lines.size(), open + 1 + 101 + 2);
    for (std::size_t k = open + 1; k < open + 102; ++k) {
        // k - open - 1 is the number of the meridian, 0 to 100. Four secondary meridians follow
        // each main one, so multiples of 5 are main, and so is the closing one at 100.
        const bool main = (k - open - 1) % 5 == 0 || k == open + 101;
        EXPECT_NE(lines[k].find(main ? "SphereMPRadius" : "SpheremPRadius"), std::string::npos) << lines[k];
    }
}

TEST(BaselineWriter, WritesSmoothFacesWithPlainTrianglesAtTheTop) {
    CDomeShape shape = FaceOnly();
    shape.m_Smooth = 1;
    BaselineReport report;
    const std::string text = Baseline(shape, "", &report);
    const std::vector<std::string> lines = Lines(text);
    // Row 0 of column 0: both plain, with the smooth mesh's own format.
    EXPECT_TRUE(lines[6].starts_with("triangle { <0.000000, 0.000000, 1.000000>,<0.000000, 0.000000, 1.000000>, <"));
    EXPECT_TRUE(lines[6].ends_with(" } "));
    EXPECT_TRUE(lines[7].starts_with("triangle { <"));
    EXPECT_TRUE(lines[8].starts_with("smooth_triangle { <"));
    EXPECT_TRUE(lines[8].ends_with("> } ")) << lines[8];
    EXPECT_NE(lines[8].find(">\t<"), std::string::npos);
    EXPECT_EQ(CountPrefix(lines, "smooth_triangle") + CountPrefix(lines, "triangle"), 8000u);
    // 100 columns with 2 triangles each in row 0, which leaves 7800 smooth ones.
    EXPECT_EQ(CountPrefix(lines, "triangle"), 200u);  // the first row of every column
    EXPECT_EQ(report.elements, 8000u);
}

TEST(BaselineWriter, LeavesOutElementsThatAreNotFinite) {
    // "Napperon" at parameter -1 divides by zero everywhere.
    CDomeShape shape;
    shape.m_BaseIndex = 3;
    shape.m_Parameter = -1.0;
    // Comes after the index is set, so that the selection is made from the new value.
    shape.SelectFunctions();
    for (int smooth : {0, 1}) {
        shape.m_Smooth = smooth;
        BaselineReport report;
        const std::string text = Baseline(shape, "", &report);
        // The search covers the whole text, so no declaration or comment line may contain these
        // letters either.
        EXPECT_EQ(text.find("nan"), std::string::npos);
        EXPECT_EQ(text.find("inf"), std::string::npos);
        EXPECT_EQ(report.elements, 0u);
        // No point has a finite x: 8000 triangles, 4141 spheres, and all
        // 4100 parallel and 4040 meridian segments.
        EXPECT_EQ(report.leftOut, 8000u + 4141u + 4100u + 4040u);
    }
}

TEST(BaselineWriter, NamesTheDomeWithAnIdentifier) {
    EXPECT_EQ(BaselineIdentifier(""), "Dome");
    EXPECT_EQ(BaselineIdentifier("my dome"), "my_dome");
    EXPECT_EQ(BaselineIdentifier("a-b c"), "a_b_c");
    // Each character outside letters, digits and underscore becomes one underscore, however many
    // bytes it has: these five bytes are three characters.
    EXPECT_EQ(BaselineIdentifier("\xc3\xa9t\xc3\xa9"), "_t_");
    // An identifier cannot begin with a digit, so an underscore is put in front and the digit is
    // kept.
    EXPECT_EQ(BaselineIdentifier("2dome"), "_2dome");
    EXPECT_EQ(BaselineIdentifier("../x/y"), "___x_y");
    EXPECT_EQ(BaselineIdentifier("\xe9t\xe9"), "_t_");  // Latin-1 bytes, one character each
    EXPECT_EQ(BaselineIdentifier("Az_09"), "Az_09");
}

TEST(BaselineWriter, WritesNothingWithBothSectionsOff) {
    CDomeShape shape;
    shape.m_Face = 0;
    shape.m_Wire = 0;
    BaselineReport report;
    EXPECT_EQ(Baseline(shape, "x", &report), "");
    // The report tells an empty result apart from a written section.
    EXPECT_FALSE(report.written);
}

TEST(BaselineWriter, RefusesCountsBeyondThirtyTwoBits) {
    CDomeShape face = FaceOnly();
    // Times 2 sides this makes 2^32 columns, one more than 32 bits can hold.
    face.m_Meridian = 1u << 31;
    face.m_Sides = 2;
    EXPECT_THROW(Baseline(face), GridTooLarge);
    // Counts of a section that is not written do not matter.
    face.m_Face = 0;
    face.m_Wire = 1;
    EXPECT_NO_THROW(Baseline(face));

    CDomeShape wire = WireOnly();
    // 65000 * 65001 = 4225065000 still fits in 32 bits; only the factor of 2 sides takes it over.
    wire.m_MainMeridian = 65000;
    wire.m_SecondaryMeridian = 65000;
    wire.m_Sides = 2;
    std::string text = "kept";
    EXPECT_THROW(WriteBaselineInclude(wire, "", text), GridTooLarge);
    // The refusal must come before the output string is touched.
    EXPECT_EQ(text, "kept");
    // Brings the columns back to 2, so that only the row count, 0xFFFFFFFF * 2, can cause the next
    // refusal.
    wire.m_MainMeridian = 1;
    wire.m_SecondaryMeridian = 0;
    wire.m_MainParallel = 0xFFFFFFFFu;
    wire.m_SecondaryParallel = 1;
    EXPECT_THROW(Baseline(wire), GridTooLarge);
}

// The real client: POV-Ray parses what the reference writes.
TEST(BaselineWriter, WritesAFilePovRayParses) {
    if (RunCommand("command -v povray").status != 0) GTEST_SKIP() << "povray is not installed";
    const TempFolder temp;
    const std::filesystem::path& folder = temp.path();
    CDomeShape shape;
    // A coarse grid keeps the render short, while smooth faces, twist and both diagonals bring
    // many kinds of element into the file.
    shape.m_MainMeridian = 2;
    shape.m_SecondaryMeridian = 1;
    shape.m_MainParallel = 4;
    shape.m_Meridian = 4;
    shape.m_Parallel = 8;
    shape.m_Smooth = 1;
    shape.m_Twist = 30.0;
    shape.m_MainDiagonal = 1.0;
    shape.m_SecondaryDiagonal = 1.0;
    {
        // The inner scope closes the stream, so the file is complete on disk before POV-Ray
        // starts.
        std::ofstream out(folder / "Dome.INC", std::ios::binary);
        out << Baseline(shape);
    }
    {
        std::ofstream scene(folder / "scene.pov");
        // The include name is relative, so POV-Ray has to run in this folder. Placing both objects
        // makes it fail if either declaration is missing.
        scene << "#include \"Dome.INC\"\n"
                 "camera { location <0, 2, -4> look_at <0, 0.5, 0> }\n"
                 "light_source { <5, 10, -10> color rgb 1 }\n"
                 "object { Dome_Face }\nobject { Dome_Wire }\n";
    }
    // Logs go to a second folder, apart from the scene and its picture.
    const TempFolder logs;
    const ProcessResult povray = RunProcess({"povray", "+W32", "+H24", "-D", "-V", "-GA", "+Iscene.pov", "+Oscene.png"},
                                            folder, logs.path(), kRenderBound);
    const std::string log = povray.out + povray.err;
    EXPECT_EQ(povray.status, 0) << log;
    // Checked besides the exit status, as proof that a picture was really rendered.
    EXPECT_TRUE(std::filesystem::exists(folder / "scene.png")) << log;
}
