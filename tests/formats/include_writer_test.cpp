// The frame of the include file and its flat face mesh, byte for byte.
#include <gtest/gtest.h>

#include "formats/include_writer.h"
#include "tests/support/include_test_support.h"

using namespace cupolith;

namespace {

// Checks the POV-Ray include file as text. WriteAndRead writes a shape and returns the file's
// contents, which the tests hold against these fragments in the file's order: header and material,
// the wire union if it is on, then the face union between its opening and closing. Tests about
// names, folders and the report call WriteIncludeFile itself. The blanks inside the fragments
// count as well, so a change of spacing in the writer has to be made here too.
constexpr std::string_view kHeaderAndMaterial =
    "// Cupolith : Dome\n"
    "#declare DomeDefault=material{texture{pigment {color rgb<.8,.8,1>}}}\n";

// The #ifndef lets a scene declare its own FaceMaterial ahead of the include; DomeDefault,
// declared earlier in the file, only fills in.
constexpr std::string_view kFaceOpening =
    "#ifndef  (FaceMaterial )\n"
    "        #declare FaceMaterial = DomeDefault\n"
    "#end      \n"
    "#declare Dome_Face = union {\n";

// The dome is modelled with its apex at <0, 0, 1>; the turn by -90 about x brings it to <0, 1, 0>,
// upwards in POV-Ray's usual scenes.
constexpr std::string_view kFaceClosing =
    "material {FaceMaterial}\n"
    "rotate <-90, 0, 0>\n"
    "}\n";

// GoogleTest builds a new fixture for each test, so changes to shape and files in folder do not
// reach the next one.
class IncludeFileTest : public ::testing::Test {
protected:
    TempFolder folder;
    CDomeShape shape;  // the window's default dome
};

TEST_F(IncludeFileTest, DefaultDomeStartsWithHeaderAndWireBeforeFaces) {
    const std::string text = WriteAndRead(shape, folder);
    ASSERT_TRUE(text.starts_with(kHeaderAndMaterial));
    const std::size_t wire = text.find("\n#declare Dome_Wire = union {\n");
    const std::size_t face = text.find(std::string("\n") + std::string(kFaceOpening));
    ASSERT_NE(wire, std::string::npos);
    ASSERT_NE(face, std::string::npos);
    EXPECT_LT(wire, face);
    // Each union ends with its own rotation; the wire's follows a sphere's blank.
    EXPECT_NE(text.find(" rotate <-90, 0, 0>\n}\n#ifndef  (FaceMaterial )\n"), std::string::npos);
    EXPECT_TRUE(text.ends_with(kFaceClosing));
    EXPECT_EQ(text.find('\r'), std::string::npos);
}

TEST_F(IncludeFileTest, DefaultDomeFaceHoldsEightThousandTrianglesStartingAtTheApex) {
    const std::vector<std::string> lines = SplitLines(WriteAndRead(shape, folder));
    const std::vector<std::string> face =
        LinesBetween(lines, "#declare Dome_Face = union {", "material {FaceMaterial}");
    // In the triangles below, 0.002465 / 0.039182 is the tangent of 2 pi / 100 and 0.039260 the
    // sine of pi / 80: 100 columns by 40 rows, two triangles a cell.
    ASSERT_EQ(face.size(), 8000u);
    // Two corners are the apex, so this triangle has no area; the union writes it all the same.
    EXPECT_EQ(face[0],
              "triangle { <0.000000, 0.000000, 1.000000>, <0.000000, 0.000000, 1.000000>, "
              "<0.039182, 0.002465, 0.999229> }");
    EXPECT_EQ(face[1],
              "triangle { <0.039182, 0.002465, 0.999229>, <0.039260, 0.000000, 0.999229>, "
              "<0.000000, 0.000000, 1.000000> }");
    EXPECT_EQ(CountStartingWith(face, "triangle { <"), 8000u);
}

TEST_F(IncludeFileTest, FaceOnlyFileHoldsHeaderMaterialAndFaceSection) {
    shape.m_Wire = 0;
    const std::string text = WriteAndRead(shape, folder);
    ASSERT_TRUE(text.starts_with(std::string(kHeaderAndMaterial) + std::string(kFaceOpening)));
    EXPECT_TRUE(text.ends_with(kFaceClosing));
    EXPECT_EQ(text.find("_Wire"), std::string::npos);
    EXPECT_EQ(text.find("cylinder"), std::string::npos);
}

TEST_F(IncludeFileTest, NoRowsGiveAnEmptyFaceUnion) {
    shape.m_Wire = 0;
    for (const auto& [meridian, parallel] : {std::pair{20u, 0u}, std::pair{0u, 40u}}) {
        shape.m_Meridian = meridian;
        shape.m_Parallel = parallel;
        // The declaration stays even when empty, so a scene that names Dome_Face still finds it.
        EXPECT_EQ(WriteAndRead(shape, folder),
                  std::string(kHeaderAndMaterial) + std::string(kFaceOpening) + std::string(kFaceClosing))
            << meridian << " x " << parallel;
    }
}

// The second triangle of every cell starts where the first ended, and the
// cells come column by column, top row first.
TEST_F(IncludeFileTest, TrianglesFollowTheCellsColumnByColumn) {
    shape.m_Wire = 0;
    SetGrid(shape, 3, 2, 0, 3, 0);
    const std::vector<std::string> face = LinesBetween(SplitLines(WriteAndRead(shape, folder)),
                                                       "#declare Dome_Face = union {", "material {FaceMaterial}");
    ASSERT_EQ(face.size(), 6u * 3u * 2u);
    const double du = (PI_LITERAL + PI_LITERAL) / 6;
    const double dv = 1.0 / 3;
    auto text = [](const Point3& p) {
        char buffer[128];
        std::snprintf(buffer, sizeof buffer, "<%f, %f, %f>", p.x, p.y, p.z);
        return std::string(buffer);
    };
    std::size_t line = 0;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j) {
            // ComputeCorners leaves its result in m_Corner, so each cell works on a copy and shape
            // stays as it was.
            CDomeShape probe = shape;
            probe.ComputeCorners(i * du, j * dv, du, dv);
            const Point3* c = probe.m_Corner;
            EXPECT_EQ(face[line++], "triangle { " + text(c[0]) + ", " + text(c[1]) + ", " + text(c[2]) + " }");
            EXPECT_EQ(face[line++], "triangle { " + text(c[2]) + ", " + text(c[3]) + ", " + text(c[0]) + " }");
        }
    }
}

TEST_F(IncludeFileTest, ReportNamesThePathAndCountsTheElements) {
    const WriteReport report = WriteIncludeFile(shape, "", {folder.path(), {}});
    EXPECT_TRUE(report.written);
    EXPECT_EQ(report.path, folder / "Dome.INC");
    EXPECT_TRUE(report.path.is_absolute());
    const std::vector<std::string> lines = SplitLines(ReadFile(report.path));
    // An element takes one line, so counting lines counts elements. The blanks in "sphere   {" pad
    // it to the width of "cylinder {" and are part of the match.
    const std::size_t elements = CountContaining(lines, "triangle {") + CountContaining(lines, "cylinder {") +
                                 CountContaining(lines, "sphere   {");
    EXPECT_EQ(report.elements, elements);
    EXPECT_EQ(report.leftOut, 0u);
}

TEST_F(IncludeFileTest, OneIdentifierNamesFileHeaderAndBothUnions) {
    const WriteReport report = WriteIncludeFile(shape, "a-b c", {folder.path(), {}});
    EXPECT_EQ(report.path.filename(), "a_b_c.INC");
    const std::string text = ReadFile(report.path);
    EXPECT_TRUE(text.starts_with("// Cupolith : a_b_c\n"));
    EXPECT_NE(text.find("\n#declare a_b_c_Wire = union {\n"), std::string::npos);
    EXPECT_NE(text.find("\n#declare a_b_c_Face = union {\n"), std::string::npos);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"a_b_c.INC"});
}

TEST_F(IncludeFileTest, NameWithFolderPartsStaysInItsFolder) {
    const WriteReport report = WriteIncludeFile(shape, "../../x/..", {folder.path(), {}});
    // Each dot and slash becomes one underscore: six before the x, three after it. With no
    // separator left, the name cannot lead out of the folder.
    EXPECT_EQ(report.path, folder / "______x___.INC");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"______x___.INC"});
}

TEST_F(IncludeFileTest, EmptyFolderMeansTheCurrentFolder) {
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    const WriteReport report = WriteIncludeFile(shape, "here");
    // The current folder belongs to the whole process, so it is put back before the checks.
    std::filesystem::current_path(before);
    EXPECT_EQ(report.path, folder / "here.INC");
    EXPECT_TRUE(std::filesystem::exists(folder / "here.INC"));
}

TEST_F(IncludeFileTest, BothSectionsOffTouchesNothing) {
    shape.m_Face = 0;
    shape.m_Wire = 0;
    // An older file shows whether the writer returns before it opens or replaces anything.
    WriteFile(folder / "Dome.INC", "keep me");
    const WriteReport report = WriteIncludeFile(shape, "", {folder.path(), {}});
    EXPECT_FALSE(report.written);
    EXPECT_EQ(ReadFile(folder / "Dome.INC"), "keep me");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
    // Not even a folder that does not exist is an error then.
    EXPECT_FALSE(WriteIncludeFile(shape, "", {folder / "missing", {}}).written);
    EXPECT_FALSE(std::filesystem::exists(folder / "missing"));
}

TEST_F(IncludeFileTest, AnExistingFileIsReplacedWhole) {
    // Far longer than the new file, and in a character the writer does not use: had the old
    // contents only been overwritten from the start, the rest would show as @.
    WriteFile(folder / "Dome.INC", std::string(5'000'000, '@'));
    shape.m_Wire = 0;
    SetGrid(shape, 3, 1, 0, 1, 0);
    const std::string text = WriteAndRead(shape, folder);
    EXPECT_EQ(text.find('@'), std::string::npos);
    EXPECT_TRUE(text.ends_with(kFaceClosing));
}

}  // namespace
