// The choice of face format: its names, the default staying the union byte
// for byte, and what every format shares with it (header, default material,
// wire union, refusals, nothing written with both sections off).
#include <gtest/gtest.h>

#include <cctype>
#include <span>

#include "format_test_support.h"
#include "formats/size_bound.h"
#include "formats/write_options.h"
#include "geometry/catalogue.h"
#include "io/memory_sink.h"
#include "mesh/grid_counts.h"
#include "mesh/grid_plan.h"

using namespace cupolith;

namespace {

TEST(FaceFormatName, NamesReadBackAndNothingElseIsAFormat) {
    // The loop proves that naming and parsing agree. The names spelled out below fix the words
    // themselves, which a change to both functions alike could otherwise alter unnoticed.
    for (FaceFormat format : {FaceFormat::Union, FaceFormat::Mesh2, FaceFormat::Obj, FaceFormat::Gltf, FaceFormat::Stl,
                              FaceFormat::ThreeMf})
        EXPECT_EQ(ParseFaceFormat(FaceFormatName(format)), format);
    EXPECT_EQ(FaceFormatName(FaceFormat::Union), "inc");
    EXPECT_EQ(FaceFormatName(FaceFormat::Mesh2), "mesh2");
    EXPECT_EQ(FaceFormatName(FaceFormat::Obj), "obj");
    EXPECT_EQ(FaceFormatName(FaceFormat::Gltf), "gltf");
    EXPECT_EQ(FaceFormatName(FaceFormat::Stl), "stl");
    EXPECT_EQ(FaceFormatName(FaceFormat::ThreeMf), "3mf");
    // Near misses: other capitals, a trailing space, the enumerator's word, a mere beginning, and
    // file extensions in place of names.
    for (std::string_view other : {"", "INC", "Mesh2", "union", "obj ", "mesh", "STL", "glb", ".3mf"})
        EXPECT_FALSE(ParseFaceFormat(other)) << other;
}

// The table holds the formats users and scenes know, in their order, with
// the names, files and words they know them by.
TEST(FaceFormatTable, HoldsTheKnownFormatsInTheirOrder) {
    const std::span<const FaceFormatEntry> formats = FaceFormats();
    // An assertion, as the loop reads both lists at the same index and must not run past the
    // shorter one.
    ASSERT_EQ(formats.size(), std::size(kKnownFormats));
    for (std::size_t k = 0; k < formats.size(); ++k) {
        const FaceFormatEntry& entry = formats[k];
        const KnownFormat& known = kKnownFormats[k];
        SCOPED_TRACE(std::string(known.name));
        EXPECT_EQ(entry.format, known.format);
        EXPECT_EQ(entry.name, known.name);
        EXPECT_EQ(entry.extension, known.extension);
        EXPECT_EQ(entry.label, known.label);
        EXPECT_EQ(entry.noun, known.noun);
        EXPECT_EQ(entry.print, known.print);
    }
}

// Every lookup finds the row, whatever the format; a label has one
// mnemonic, and no two labels share it.
TEST(FaceFormatTable, EveryLookupFindsItsRow) {
    std::string mnemonics;
    for (const FaceFormatEntry& entry : FaceFormats()) {
        SCOPED_TRACE(std::string(entry.name));
        // Compares addresses: the lookup must hand back the table's own row, not a copy with the
        // same content.
        EXPECT_EQ(&FaceFormatOf(entry.format), &entry);
        EXPECT_EQ(FaceFormatName(entry.format), entry.name);
        EXPECT_EQ(ParseFaceFormat(entry.name), entry.format);
        EXPECT_EQ(DomeFileExtension(entry.format), entry.extension);
        EXPECT_EQ(IsPrintFormat(entry.format), entry.print);
        // The space and the accented letter each become one underscore, though the letter takes
        // two bytes in UTF-8.
        EXPECT_EQ(DomeFilePath("a d\u00f4me", "out", entry.format),
                  std::filesystem::absolute("out/a_d_me" + std::string(entry.extension)));
        const std::size_t amp = entry.label.find('&');
        ASSERT_LT(amp + 1, entry.label.size());
        EXPECT_EQ(entry.label.find('&', amp + 1), std::string_view::npos);
        // tolower needs a value in the range of unsigned char, hence the cast. In small letters S
        // and s are one key, so they count as a clash.
        const char mnemonic = static_cast<char>(std::tolower(static_cast<unsigned char>(entry.label[amp + 1])));
        EXPECT_EQ(mnemonics.find(mnemonic), std::string::npos) << mnemonic;
        mnemonics += mnemonic;
    }
}

// Each row's writer writes the row's file, within the row's bound.
TEST(FaceFormatTable, EveryWriterWritesItsFileWithinItsBound) {
    for (const FaceFormatEntry& entry : FaceFormats()) {
        SCOPED_TRACE(std::string(entry.name));
        for (bool smooth : {false, true}) {
            TempFolder folder;
            CDomeShape shape;
            // 60 x 14 cells: 6 x 5 x (1 + 1) across and 7 x (1 + 1) high.
            SetGrid(shape, 6, 5, 1, 7, 1);
            shape.m_Smooth = smooth ? 1 : 0;
            const std::string file = "a_dome" + ExtensionOf(entry.format);
            const WriteReport report = WriteIn(shape, folder, entry.format, "a dome");
            ASSERT_TRUE(report.written);
            EXPECT_EQ(report.path, std::filesystem::absolute(folder / file));
            EXPECT_EQ(folder.Entries(), std::vector<std::string>{file});
            EXPECT_GT(report.elements, 0u);
            // The row's bound and DiskSpaceBound must agree to the byte, while the file may take
            // up to that size and no more: the bound is a ceiling, not an estimate.
            const std::uint64_t bound = entry.bound(shape, "a dome", PlanGrids(shape));
            EXPECT_EQ(DiskSpaceBound(shape, "a dome", entry.format), bound);
            EXPECT_GE(bound, std::filesystem::file_size(report.path));
        }
    }
}

// Each row's writer and bound work on the grids they are handed: a record
// whose counts differ, written on another record's plan, gives that
// record's bytes and bound.
TEST(FaceFormatTable, EveryWriterAndBoundTakeTheirGridsFromThePlan) {
    for (const FaceFormatEntry& entry : FaceFormats()) {
        SCOPED_TRACE(std::string(entry.name));
        CDomeShape planned, other;
        // The plan comes from 30 x 8 cells, while the other record alone would give 10 x 3. The
        // other settings made here are the same for both, so equal bytes show that the counts come
        // from the plan and not from the record.
        SetGrid(planned, 5, 3, 1, 4, 1);
        SetGrid(other, 5, 2, 0, 3, 0);
        planned.m_Smooth = other.m_Smooth = 1;
        planned.m_MainDiagonal = other.m_MainDiagonal = 1.0;
        const GridPlan grids = PlanGrids(planned);
        MemorySink expected, actual;
        WriteOptions options;
        options.threads = 1;
        options.sink = &expected;
        entry.write(planned, "d", options, grids);
        options.sink = &actual;
        entry.write(other, "d", options, grids);
        // Without this check, two sinks left empty would compare as equal and the test would prove
        // nothing.
        EXPECT_FALSE(expected.bytes().empty());
        EXPECT_TRUE(actual.bytes() == expected.bytes());
        EXPECT_EQ(entry.bound(other, "d", grids), entry.bound(planned, "d", grids));
    }
}

struct ShapeCase {
    std::string name;
    void (*setUp)(CDomeShape&);
};

std::vector<ShapeCase> Shapes() {
    return {
        {"default", [](CDomeShape&) {}},
        {"smooth", [](CDomeShape& s) { s.m_Smooth = 1; }},
        {"face_only", [](CDomeShape& s) { s.m_Wire = 0; }},
        {"wire_only_diagonals",
         [](CDomeShape& s) {
             // With the face off, this is the shape whose include file has no face section, so
             // Mesh2KeepsEverythingButTheFaceUnion compares its files whole.
             s.m_Face = 0;
             s.m_MainDiagonal = 1.0;
             s.m_SecondaryDiagonal = 1.0;
         }},
        {"twisted_star",
         [](CDomeShape& s) {
             s.m_Twist = 75;
             s.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Etoile");
             s.m_WindowIndex = *CatalogueIndex(Catalogue::Window, "Moscou");
             s.m_Height = 0.3;
             s.SelectFunctions();
         }},
        {"singular",
         [](CDomeShape& s) {
             s.m_pSlopeRadius = RadiusUndefinedAtHalf;
             SetGrid(s, 5, 2, 1, 2, 1);
         }},
    };
}

class EveryShape : public ::testing::TestWithParam<ShapeCase> {};

// The default format is the include file every existing scene relies on.
TEST_P(EveryShape, UnionIsTheIncludeFileByteForByte) {
    TempFolder a, b;
    // Two records set up alike, each written to its own folder, so that neither write can find the
    // other's file or anything left behind in its record.
    CDomeShape first, second;
    GetParam().setUp(first);
    GetParam().setUp(second);
    WriteOptions options;
    options.folder = a.path();
    const WriteReport expected = WriteIncludeFile(first, "my dome", options);
    const WriteReport actual = WriteIn(second, b, FaceFormat::Union, "my dome");
    EXPECT_TRUE(SameText(ReadWhole(actual.path), ReadWhole(expected.path)));
    EXPECT_EQ(actual.path.filename(), "my_dome.INC");
    EXPECT_EQ(actual.elements, expected.elements);
    EXPECT_EQ(actual.leftOut, expected.leftOut);
}

// A scene switches to mesh2 without a change: everything before the face
// section is the union's, and so is the end of a file without faces.
TEST_P(EveryShape, Mesh2KeepsEverythingButTheFaceUnion) {
    TempFolder a, b;
    CDomeShape first, second;
    GetParam().setUp(first);
    GetParam().setUp(second);
    const std::string expected = ReadWhole(WriteIn(first, a, FaceFormat::Union, "d").path);
    const std::string actual = ReadWhole(WriteIn(second, b, FaceFormat::Mesh2, "d").path);
    const std::string faceStart = "#ifndef  (FaceMaterial )\n        #declare FaceMaterial = DomeDefault\n#end      \n";
    const std::size_t face = expected.find(faceStart);
    // No face material means no face section, and then the two files must match from end to end.
    // Otherwise they match up to and including this text, and only what follows it may differ.
    if (face == std::string::npos) {
        EXPECT_TRUE(SameText(actual, expected));
        return;
    }
    EXPECT_TRUE(SameText(actual.substr(0, face + faceStart.size()), expected.substr(0, face + faceStart.size())));
    // rfind with position 0 looks only at the very start, so the mesh2 declaration must follow the
    // shared text at once.
    EXPECT_EQ(actual.substr(face + faceStart.size()).rfind("#declare d_Face = mesh2 {\n", 0), 0u);
    EXPECT_TRUE(actual.ends_with("\nmaterial {FaceMaterial}\nrotate <-90, 0, 0>\n}\n"));
}

// The wire frame's elements and the left-out count are the union's; the
// faces are fewer only by those without area.
TEST_P(EveryShape, Mesh2CountsTheWireAsTheUnionDoes) {
    TempFolder a, b;
    CDomeShape first, second;
    GetParam().setUp(first);
    GetParam().setUp(second);
    // The faces are turned off so that the reports count the wire alone, as the two formats may
    // differ in their number of faces. A shape without a wire would then write nothing, so it
    // returns early and passes.
    first.m_Face = 0;
    second.m_Face = 0;
    if (first.m_Wire == 0) return;
    const WriteReport expected = WriteIn(first, a, FaceFormat::Union);
    const WriteReport actual = WriteIn(second, b, FaceFormat::Mesh2);
    EXPECT_EQ(actual.elements, expected.elements);
    EXPECT_EQ(actual.leftOut, expected.leftOut);
}

// The shape's name becomes the end of the test's name, so it must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Shapes, EveryShape, ::testing::ValuesIn(Shapes()),
                         [](const auto& info) { return info.param.name; });

class EveryFormat : public ::testing::TestWithParam<FaceFormat> {};

TEST_P(EveryFormat, FaceAndWireBothOffWriteNothing) {
    TempFolder folder;
    // Old files of two formats lie here whatever the format under test. Both must keep their text,
    // and no third file, such as a glTF, may appear.
    WriteFile(folder / "Dome.INC", "old");
    WriteFile(folder / "Dome.obj", "old");
    CDomeShape shape;
    shape.m_Face = 0;
    shape.m_Wire = 0;
    const WriteReport report = WriteIn(shape, folder, GetParam());
    EXPECT_FALSE(report.written);
    EXPECT_EQ(folder.Entries(), (std::vector<std::string>{"Dome.INC", "Dome.obj"}));
    EXPECT_EQ(ReadWhole(folder / "Dome.INC"), "old");
    EXPECT_EQ(ReadWhole(folder / "Dome.obj"), "old");
}

TEST_P(EveryFormat, GridTooLargeIsRefusedBeforeAnyFileIsTouched) {
    // The face alone, then the wire alone, so that each section has to refuse the grid by itself.
    for (bool wire : {false, true}) {
        TempFolder folder;
        CDomeShape shape;
        shape.m_Wire = wire ? 1 : 0;
        shape.m_Face = wire ? 0 : 1;
        // 150 x 65000 x 65001 = 633759750000 cells across, by 40 high, which is far more than a
        // 32-bit count can hold.
        SetGrid(shape, 150, 65000, 65000, 20, 1);
        EXPECT_THROW(WriteIn(shape, folder, GetParam()), GridTooLarge);
        EXPECT_TRUE(folder.Entries().empty());
    }
}

TEST_P(EveryFormat, TheNameBecomesOneIdentifierForFileAndDeclarations) {
    TempFolder folder;
    CDomeShape shape;
    SetGrid(shape, 3, 1, 0, 2, 0);
    const WriteReport report = WriteIn(shape, folder, GetParam(), "2 d\u00f4mes/..");
    const std::string extension = ExtensionOf(GetParam());
    // A name that starts with a digit gets an underscore in front. The space, the accented letter,
    // the slash and both dots become one underscore each, so the slash cannot lead into another
    // folder. The declarations add _Face and _Wire, hence the four underscores in a row below.
    EXPECT_EQ(report.path, std::filesystem::absolute(folder / ("_2_d_mes___" + extension)));
    const std::string text = ReadWhole(report.path);
    EXPECT_NE(text.find("_2_d_mes____Face"), std::string::npos);
    EXPECT_NE(text.find("_2_d_mes____Wire"), std::string::npos);
    EXPECT_EQ(folder.Entries().size(), 1u);
}

// Each of these formats runs the three tests above, and its short name, such as mesh2, ends the
// test's name.
INSTANTIATE_TEST_SUITE_P(Formats, EveryFormat,
                         ::testing::Values(FaceFormat::Union, FaceFormat::Mesh2, FaceFormat::Obj, FaceFormat::Gltf),
                         [](const auto& info) { return std::string(FaceFormatName(info.param)); });

}  // namespace
