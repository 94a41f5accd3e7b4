// cupolith-cli with parameter files: --save writes the exact bytes, --load
// regenerates the same dome, options override the file, and broken or
// unusual files are told about in words.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>
#include <sstream>
#include <utility>

#include "cli_fixture.h"
#include "params/dome_file.h"

using namespace cupolith;

namespace {

// Writes the low `size` bytes of `bits`, lowest first. The shifts work on the value and not on
// memory, so the host's byte order does not matter: 200 with size 4 gives C8 00 00 00. `size` may
// be at most 8, since a shift by 64 or more is undefined for a 64-bit value.
void AppendLittleEndian(std::string& bytes, std::uint64_t bits, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((bits >> (8 * i)) & 0xFF));
}
// Signed values come in through a cast; -1 arrives as 0xFFFFFFFF and is written as four bytes FF.
void AppendInt(std::string& bytes, std::uint32_t value) { AppendLittleEndian(bytes, value, 4); }
// The bit pattern is copied without a conversion, which lets infinity and NaN through unchanged.
// 1.0 has the bits 3FF0000000000000 and so ends in the bytes F0 3F.
void AppendDouble(std::string& bytes, double value) {
    AppendLittleEndian(bytes, std::bit_cast<std::uint64_t>(value), 8);
}

// The default dome's file with an empty name, built from its values alone
// (not from the program's encoder): 4, 0, 6, 5, 1.0, 0.0, 0.5, 1.0, 0, 1,
// 4, 4, 20, 1, 0.0, 0.0, 1, 0, 0.0, 360.0, 20, 0.0, 1.0, 40.
std::string DefaultFileBytes() {
    // This line feed is the empty name line; block offsets count from the byte after it. Integers
    // stand at 0, 4, 8 and 12, doubles at 16, 24, 32 and 40, integers at 48 to 68, doubles at 72
    // and 80, integers at 88 and 92, doubles at 96 and 104, an integer at 112, doubles at 116 and
    // 124, and an integer at 132. The block ends at 136. The patches in the tests below rely on
    // these offsets.
    std::string bytes = "\n";
    for (std::uint32_t v : {4u, 0u, 6u, 5u}) AppendInt(bytes, v);
    for (double v : {1.0, 0.0, 0.5, 1.0}) AppendDouble(bytes, v);
    for (std::uint32_t v : {0u, 1u, 4u, 4u, 20u, 1u}) AppendInt(bytes, v);
    for (double v : {0.0, 0.0}) AppendDouble(bytes, v);
    for (std::uint32_t v : {1u, 0u}) AppendInt(bytes, v);
    for (double v : {0.0, 360.0}) AppendDouble(bytes, v);
    // The meridian total, main factor times secondary factor plus one: 4 x (4 + 1) = 20. The 40 at
    // the end is the parallel total in the same way, 20 x (1 + 1).
    AppendInt(bytes, 20);
    for (double v : {0.0, 1.0}) AppendDouble(bytes, v);
    AppendInt(bytes, 40);
    return bytes;
}

// Overwrites the block field at `offset` (counted from the block's start)
// of a file whose name line is `nameBytes` long with its line feed.
void PatchInt(std::string& file, std::size_t offset, std::uint32_t value, std::size_t nameBytes = 1) {
    // Four bytes give way to four, so the file keeps its length and later offsets stay valid. With
    // the empty name, offset 12 (Sides) means the bytes 13 to 16 of the file.
    std::string bytes;
    AppendInt(bytes, value);
    file.replace(nameBytes + offset, 4, bytes);
}
// The offset must be that of an eight-byte field; at an integer's offset the patch would run over
// into the field behind it.
void PatchDouble(std::string& file, std::size_t offset, double value, std::size_t nameBytes = 1) {
    std::string bytes;
    AppendDouble(bytes, value);
    file.replace(nameBytes + offset, 8, bytes);
}

// A dome unlike the default in every value the command line sets, with a
// six-character name holding a space, and the options that make it.
const std::vector<std::string> kTourOptions = {"--name",
                                               "Tour 2",
                                               "--base",
                                               "Lotus",
                                               "--parameter",
                                               "0.4",
                                               "--sides",
                                               "8",
                                               "--slope",
                                               "Sinus-Mongole",
                                               "--window",
                                               "Chapeau",
                                               "--height",
                                               "0.2",
                                               "--per-side",
                                               "2",
                                               "--twist",
                                               "35",
                                               "--inverse",
                                               "--smooth",
                                               "--main-diagonal",
                                               "--secondary-diagonal",
                                               "--main-meridian",
                                               "3",
                                               "--secondary-meridian",
                                               "2",
                                               "--main-parallel",
                                               "6",
                                               "--secondary-parallel",
                                               "2"};

// The same dome as kTourOptions, set field by field without the command line's parser. The two
// must be changed together: Lotus is base 10, Sinus-Mongole slope 7 and Chapeau window 4.
CDomeShape TourShape() {
    CDomeShape s;
    s.m_BaseIndex = 10;
    s.m_SlopeIndex = 7;
    s.m_WindowIndex = 4;
    s.m_Parameter = 0.4;
    s.m_Height = 0.2;
    s.m_PerSide = 2;
    s.m_Twist = 35;
    s.m_Inverse = 1;
    s.m_Smooth = 1;
    s.m_MainDiagonal = 1.0;
    s.m_SecondaryDiagonal = 1.0;
    // The arguments are the sides, then main and secondary meridian, then main and secondary
    // parallel. The totals follow from them: 3 x (2 + 1) = 9 meridians and 6 x (2 + 1) = 18
    // parallels.
    SetGrid(s, 8, 3, 2, 6, 2);
    // Comes after the indices are set, as it does wherever these tests change or load one.
    s.SelectFunctions();
    return s;
}

// `a` is taken by value and extended as a copy, so kTourOptions stays as it is for the next test.
// The order counts: of a repeated option, the last one wins.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Adds the tour file and the two message forms to the common fixture. Tests that need a file with
// odd contents patch DefaultFileBytes instead, because the program itself would not write such
// values.
class ParameterFileCliTest : public CliTest {
protected:
    // The tour dome's parameter file in the work folder, written by the
    // program itself, without an include file.
    void SaveTour(const std::string& file = "tour.DOM") {
        const ProcessResult result = Run(Concat(kTourOptions, {"--no-include", "--save", file}));
        ASSERT_EQ(result.status, 0) << result.err;
    }
    // A warning goes with a run that carries on and ends with status 0.
    std::string Warning(const std::string& text) const { return "cupolith-cli: warning: " + text + "\n"; }
    // Also used for notices such as "nothing to write", which end with status 0. The form of the
    // line therefore does not tell the status, and the tests check both.
    std::string Error(const std::string& text) const { return "cupolith-cli: " + text + "\n"; }
};

TEST_F(ParameterFileCliTest, SaveWritesTheDefaultFileByteForByte) {
    const ProcessResult result = Run({"--save", "x.DOM"});
    ASSERT_EQ(result.status, 0) << result.err;
    // The include file is reported first and the parameter file second, one full path a line, even
    // though --save was given a relative one.
    EXPECT_EQ(result.out, (work() / "Dome.INC").string() + "\n" + (work() / "x.DOM").string() + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"Dome.INC", "x.DOM"}));

    const std::string file = ReadFile(work() / "x.DOM");
    // 1 byte for the empty name's line feed and 136 for the block. Fatal, so that the slices below
    // are taken from a file of the right length.
    ASSERT_EQ(file.size(), 137u);
    EXPECT_EQ(file, DefaultFileBytes());
    // Typed out byte by byte, so a mistake in the Append helpers cannot hide behind itself. The 25
    // bytes are the line feed, four integers (16) and the double 1.0 (8). The length has to be
    // given, because a string made from the bare literal would stop at the first zero byte.
    const std::string head(
        "\x0A\x04\x00\x00\x00\x00\x00\x00\x00\x06\x00\x00\x00\x05\x00\x00\x00\x00\x00\x00\x00\x00\x00\xF0\x3F", 25);
    // The double 1.0 and the integer 40, which is 28 in hexadecimal: 8 + 4 = 12 bytes.
    const std::string tail("\x00\x00\x00\x00\x00\x00\xF0\x3F\x28\x00\x00\x00", 12);
    EXPECT_EQ(file.substr(0, head.size()), head);
    EXPECT_EQ(file.substr(file.size() - tail.size()), tail);
    // --save does not change what the include file holds.
    CDomeShape shape;
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), LibraryFile(shape));
}

TEST_F(ParameterFileCliTest, LoadRegeneratesTheIncludeFileThatTheParametersGave) {
    const ProcessResult first = Run(Concat(kTourOptions, {"--save", "tour.DOM"}));
    ASSERT_EQ(first.status, 0) << first.err;
    const std::string saved = ReadFile(work() / "tour.DOM");
    // "Tour 2" and its line feed take 7 bytes, the block 136.
    EXPECT_EQ(saved.size(), 143u);
    EXPECT_TRUE(saved.starts_with("Tour 2\n"));
    CDomeShape tour = TourShape();
    EXPECT_EQ(saved, EncodeDomeFile(tour, "Tour 2"));
    // The space turns into an underscore in the file's name alone; the parameter file keeps "Tour
    // 2" as typed.
    const std::string include = ReadFile(work() / "Tour_2.INC");
    EXPECT_EQ(include, LibraryFile(tour, "Tour 2"));

    // The second run writes into a folder of its own, so that its files are compared with the
    // first run's and not with themselves.
    std::filesystem::create_directory(work() / "again");
    // --output-dir moves the include file only. The --save path still starts at the work folder
    // and has to name "again" itself.
    const ProcessResult second = Run({"--load", "tour.DOM", "--output-dir", "again", "--save", "again/tour.DOM"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(second.out,
              (work() / "again" / "Tour_2.INC").string() + "\n" + (work() / "again" / "tour.DOM").string() + "\n");
    EXPECT_EQ(ReadFile(work() / "again" / "Tour_2.INC"), include);
    EXPECT_EQ(ReadFile(work() / "again" / "tour.DOM"), saved);
}

// `args` holds the whole line up to --save, including where --load stands in it. `change` makes
// the same alteration by hand on TourShape, so the expected result does not pass through the
// option parser.
struct OverrideCase {
    const char* what;
    std::vector<std::string> args;  // around "--load tour.DOM"
    void (*change)(CDomeShape&);
    const char* name;  // the name the result carries
};

void PrintTo(const OverrideCase& c, std::ostream* os) { *os << c.what; }

class CliOverrideTest : public ParameterFileCliTest, public ::testing::WithParamInterface<OverrideCase> {};

// The file is the base and every option on the line wins over it, wherever
// it stands; both files written afterwards show the result.
TEST_P(CliOverrideTest, OptionsOverTheLoadedFile) {
    SaveTour();
    const OverrideCase& c = GetParam();
    const ProcessResult result = Run(Concat(c.args, {"--save", "out.DOM"}));
    ASSERT_EQ(result.status, 0) << result.err;
    CDomeShape expected = TourShape();
    c.change(expected);
    // `change` may have picked another base or window, so the functions are selected anew before
    // the include text is made.
    expected.SelectFunctions();
    EXPECT_EQ(ReadFile(work() / "out.DOM"), EncodeDomeFile(expected, c.name));
    // With Face and Wire both off there is no include file to compare. The other branch then
    // checks that none appeared beside the saved file and the one that SaveTour left.
    if (expected.m_Face != 0 || expected.m_Wire != 0) {
        EXPECT_EQ(result.err, "");
        const std::string include = DomeIdentifier(c.name) + ".INC";
        EXPECT_EQ(ReadFile(work() / include), LibraryFile(expected, c.name));
    } else {
        EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"out.DOM", "tour.DOM"}));
    }
}

// The cases cover the line before and after --load, since an option must win from either side. The
// last one gives opposite switches: --wire after --no-wire leaves Wire on, --no-smooth after
// --smooth leaves Smooth off.
INSTANTIATE_TEST_SUITE_P(
    Overrides, CliOverrideTest,
    ::testing::Values(OverrideCase{"nothing", {"--load", "tour.DOM"}, [](CDomeShape&) {}, "Tour 2"},
                      OverrideCase{"a number after the file",
                                   {"--load", "tour.DOM", "--sides", "11", "--twist", "-10"},
                                   [](CDomeShape& s) {
                                       // Meridians are counted per side, so 11 sides instead of 8
                                       // leave the total at 9 and no other field has to follow.
                                       s.m_Sides = 11;
                                       s.m_Twist = -10;
                                   },
                                   "Tour 2"},
                      OverrideCase{"a number before the file",
                                   {"--sides", "11", "--load", "tour.DOM"},
                                   [](CDomeShape& s) { s.m_Sides = 11; },
                                   "Tour 2"},
                      OverrideCase{"switches the file turned on, turned off",
                                   {"--load", "tour.DOM", "--no-smooth", "--no-inverse", "--no-main-diagonal",
                                    "--no-secondary-diagonal"},
                                   [](CDomeShape& s) {
                                       // The diagonals are stored as doubles although the command
                                       // line treats them as switches, hence 0.0 beside the
                                       // integer 0.
                                       s.m_Smooth = 0;
                                       s.m_Inverse = 0;
                                       s.m_MainDiagonal = 0.0;
                                       s.m_SecondaryDiagonal = 0.0;
                                   },
                                   "Tour 2"},
                      OverrideCase{"catalogue entries and the name",
                                   {"--load", "tour.DOM", "--base", "Cercle", "--window", "6", "--name", "other"},
                                   [](CDomeShape& s) {
                                       // A catalogue option takes an entry by its name or by its
                                       // index: "Cercle" is base 4, and the window is given as 6.
                                       s.m_BaseIndex = 4;
                                       s.m_WindowIndex = 6;
                                   },
                                   "other"},
                      OverrideCase{"a total replaces the file's factors",
                                   {"--load", "tour.DOM", "--meridian", "9"},
                                   [](CDomeShape& s) {
                                       // A total becomes the main factor, with no secondary lines.
                                       // The tour's 3 x (2 + 1) is 9 already, so this case shows
                                       // the factors being replaced while the total stays the
                                       // same.
                                       s.m_MainMeridian = 9;
                                       s.m_SecondaryMeridian = 0;
                                       s.m_Meridian = 9;
                                   },
                                   "Tour 2"},
                      OverrideCase{"one factor, the total follows",
                                   {"--load", "tour.DOM", "--secondary-parallel", "0"},
                                   [](CDomeShape& s) {
                                       // The main factor 6 stays from the file, and the total
                                       // drops from 6 x 3 = 18 to 6 x (0 + 1) = 6.
                                       s.m_SecondaryParallel = 0;
                                       s.m_Parallel = 6;
                                   },
                                   "Tour 2"},
                      OverrideCase{"face and wire off are stored",
                                   {"--load", "tour.DOM", "--no-face", "--no-wire"},
                                   [](CDomeShape& s) {
                                       // This case takes the test's second branch, where the saved
                                       // file is the only output.
                                       s.m_Face = 0;
                                       s.m_Wire = 0;
                                   },
                                   "Tour 2"},
                      OverrideCase{"the last of a switch and its opposite counts",
                                   {"--no-wire", "--load", "tour.DOM", "--wire", "--smooth", "--no-smooth"},
                                   [](CDomeShape& s) { s.m_Smooth = 0; },
                                   "Tour 2"}),
    [](const auto& info) {
        std::string name = info.param.what;
        // The descriptions here also hold commas and an apostrophe, which GoogleTest would refuse:
        // "file's" becomes file_s.
        for (char& ch : name)
            if (ch == ' ' || ch == ',' || ch == '\'') ch = '_';
        return name;
    });

// A loaded file with Face and Wire both off writes no include file, as the
// window would, and --face brings the faces back.
TEST_F(ParameterFileCliTest, LoadedFaceAndWireOffWriteNoIncludeFile) {
    ASSERT_EQ(Run({"--no-face", "--no-wire", "--no-include", "--save", "off.DOM"}).status, 0);
    const ProcessResult off = Run({"--load", "off.DOM"});
    EXPECT_EQ(off.status, 0);
    EXPECT_EQ(off.out, "");
    // A notice and no failure: the run did what the file asked for, so the status above is 0.
    EXPECT_EQ(off.err, Error("Face and Wire are both off: no include file to write"));
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"off.DOM"});

    const ProcessResult face = Run({"--load", "off.DOM", "--face"});
    EXPECT_EQ(face.status, 0) << face.err;
    CDomeShape shape;
    // --face switches on the one flag it names, and Wire stays off as the file has it.
    shape.m_Wire = 0;
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), LibraryFile(shape));
}

TEST_F(ParameterFileCliTest, NoIncludeWritesOnlyTheParameterFile) {
    // A planted file shows both that the run does not overwrite Dome.INC and that it does not
    // remove it.
    WriteFile(work() / "Dome.INC", "old");
    const ProcessResult result = Run({"--no-include", "--save", "x.DOM"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, (work() / "x.DOM").string() + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), "old");
    EXPECT_EQ(ReadFile(work() / "x.DOM"), DefaultFileBytes());

    // Without --save nothing at all is written, and the user is told.
    const ProcessResult nothing = Run({"--no-include", "--sides", "7"});
    // Having nothing to write is not an error, so the message comes with status 0.
    EXPECT_EQ(nothing.status, 0);
    EXPECT_EQ(nothing.out, "");
    EXPECT_EQ(nothing.err, Error("--no-include without --save: nothing to write"));
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"Dome.INC", "x.DOM"}));
}

// The offsets 0, 4 and 8 are the base, slope and window integers at the start of the block.
// `index` is signed because one case stores -1.
struct IndexCase {
    std::size_t offset;
    std::int32_t index;
    const char* option;  // the option that sets this catalogue
    const char* warning;
};

void PrintTo(const IndexCase& c, std::ostream* os) { *os << c.option << ' ' << c.index; }

class CliUnknownIndexTest : public ParameterFileCliTest, public ::testing::WithParamInterface<IndexCase> {};

// An index no entry has: a warning, the default dome's entry, and the index
// kept for the next save.
TEST_P(CliUnknownIndexTest, WarnsUsesTheDefaultEntryAndSavesTheIndexBack) {
    const IndexCase& c = GetParam();
    std::string file = DefaultFileBytes();
    PatchInt(file, c.offset, static_cast<std::uint32_t>(c.index));
    WriteFile(work() / "odd.DOM", file);

    const ProcessResult result = Run({"--load", "odd.DOM", "--save", "again.DOM"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, Warning(c.warning));
    CDomeShape defaults;
    // The file is the default one but for the index, so falling back to the default entry must
    // give exactly the default dome.
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), LibraryFile(defaults));
    // The saved copy holds the odd index again and not that of the entry drawn in its place, so
    // loading and saving a file does not lose it.
    EXPECT_EQ(ReadFile(work() / "again.DOM"), file);

    // Chosen on the line, the entry is no longer the file's: no warning.
    const ProcessResult chosen = Run({"--load", "odd.DOM", c.option, "1", "--no-include"});
    EXPECT_EQ(chosen.status, 0);
    // The whole of standard error is compared, so an index warning in front of this notice would
    // fail the test.
    EXPECT_EQ(chosen.err, Error("--no-include without --save: nothing to write"));
}

// The values lie just outside the catalogues: 14 and 20 are one past the last entries 13 and 19,
// and -1 is one below the first.
INSTANTIATE_TEST_SUITE_P(
    Indices, CliUnknownIndexTest,
    ::testing::Values(
        IndexCase{0, 14, "--base",
                  "\"odd.DOM\" holds base index 14, which no entry has (0 to 13): the default base \"Cercle\" is used"},
        IndexCase{4, 20, "--slope",
                  "\"odd.DOM\" holds slope index 20, which no entry has (0 to 19): the default slope "
                  "\"Sinus-Cosinus\" is used"},
        IndexCase{8, -1, "--window",
                  "\"odd.DOM\" holds window index -1, which no entry has (0 to 13): the default window \"Sans\" is "
                  "used"}));

// `length` counts from the start of the file. The name line takes 7 bytes, so 7 + 16 keeps sixteen
// bytes of the block, the four integers up to Sides.
struct ShortCase {
    const char* what;
    std::size_t length;  // bytes of the tour file kept
    const char* warning;
};

void PrintTo(const ShortCase& c, std::ostream* os) { *os << c.what; }

class CliShortFileTest : public ParameterFileCliTest, public ::testing::WithParamInterface<ShortCase> {};

// A file that ends early: a warning naming the file, how much was found and
// what kept its default; the values it held are used, and the run goes on.
TEST_P(CliShortFileTest, WarnsAndGoesOnWithTheValuesItHeld) {
    const ShortCase& c = GetParam();
    SaveTour();
    // Cut from a file that the program wrote, in which most values differ from the defaults. A
    // value that was held but not used would therefore show in the include file.
    const std::string cut = ReadFile(work() / "tour.DOM").substr(0, c.length);
    WriteFile(work() / "cut.DOM", cut);

    const ProcessResult result = Run({"--load", "cut.DOM"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, Warning(c.warning));

    CDomeShape expected;
    std::istringstream in(cut);
    // The expected dome comes from the library's own decoder reading the same bytes over a default
    // shape; fields that the cut removed keep what the constructor gave them.
    const DomeFileContents contents = DecodeDomeFile(in, expected);
    // The totals are made again from the factors, as the program does while Wire is on. With 131
    // bytes kept, the parallel factors 6 and 2 are there but the stored total is not; without this
    // call it would stay at the default 40 instead of 6 x 3 = 18.
    SetGrid(expected, expected.m_Sides, expected.m_MainMeridian, expected.m_SecondaryMeridian, expected.m_MainParallel,
            expected.m_SecondaryParallel);
    expected.SelectFunctions();
    // The name comes from the decoder too, since the name is all that the case of six bytes has to
    // give.
    const std::string include = DomeIdentifier(contents.name) + ".INC";
    EXPECT_EQ(result.out, (work() / include).string() + "\n");
    EXPECT_EQ(ReadFile(work() / include), LibraryFile(expected, contents.name));
}

// Twist starts at offset 24, so 27 bytes hold 3 of its 8; Parallel end starts at 124, so 131 bytes
// hold 7. A field cut in the middle is named on its own and left out of the list of defaults. Six
// bytes are the name without its line feed, which leaves none for the block.
INSTANTIATE_TEST_SUITE_P(
    Truncations, CliShortFileTest,
    ::testing::Values(
        ShortCase{"empty", 0,
                  "\"cut.DOM\" ends early: 0 of the 136 parameter bytes were found; these kept their defaults: "
                  "Base, Slope, Window, Sides, Parameter, Twist, Height, Per Side, Inverse, Wire, Main Meridian, "
                  "Secondary Meridian, Main Parallel, Secondary Parallel, Main diagonal, Secondary diagonal, Face, "
                  "Smooth, Meridian start, Meridian end, Meridian, Parallel start, Parallel end, Parallel"},
        ShortCase{"name without its line feed", 6,
                  "\"cut.DOM\" ends early: 0 of the 136 parameter bytes were found; these kept their defaults: "
                  "Base, Slope, Window, Sides, Parameter, Twist, Height, Per Side, Inverse, Wire, Main Meridian, "
                  "Secondary Meridian, Main Parallel, Secondary Parallel, Main diagonal, Secondary diagonal, Face, "
                  "Smooth, Meridian start, Meridian end, Meridian, Parallel start, Parallel end, Parallel"},
        ShortCase{"after Sides", 7 + 16,
                  "\"cut.DOM\" ends early: 16 of the 136 parameter bytes were found; these kept their defaults: "
                  "Parameter, Twist, Height, Per Side, Inverse, Wire, Main Meridian, Secondary Meridian, "
                  "Main Parallel, Secondary Parallel, Main diagonal, Secondary diagonal, Face, Smooth, "
                  "Meridian start, Meridian end, Meridian, Parallel start, Parallel end, Parallel"},
        ShortCase{
            "inside Twist", 7 + 27,
            "\"cut.DOM\" ends early: 27 of the 136 parameter bytes were found; Twist was cut after 3 of "
            "its 8 bytes; these kept their defaults: Height, Per Side, Inverse, Wire, Main Meridian, Secondary Meridian, "
            "Main Parallel, Secondary Parallel, Main diagonal, Secondary diagonal, Face, Smooth, "
            "Meridian start, Meridian end, Meridian, Parallel start, Parallel end, Parallel"},
        ShortCase{"inside the last range", 7 + 131,
                  "\"cut.DOM\" ends early: 131 of the 136 parameter bytes were found; Parallel end was cut after "
                  "7 of its 8 bytes; these kept their defaults: Parallel"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// `patch` spoils one field of the default file, and `cure` is the option that replaces this field
// on the command line.
struct RefusedCase {
    const char* what;
    void (*patch)(std::string& file);
    const char* message;
    std::vector<std::string> cure;  // an option that replaces the value
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.what; }

class CliRefusedValueTest : public ParameterFileCliTest, public ::testing::WithParamInterface<RefusedCase> {};

// A value the window would refuse at its next reading ends the run with
// status 2, naming the field, before anything is written; the same value
// replaced on the line is no longer the file's.
TEST_P(CliRefusedValueTest, EndsWithStatusTwoNamingTheField) {
    const RefusedCase& c = GetParam();
    std::string file = DefaultFileBytes();
    c.patch(file);
    WriteFile(work() / "bad.DOM", file);

    const ProcessResult result = Run({"--load", "bad.DOM", "--save", "out.DOM"});
    // The status of a bad command line, unlike the 1 for a file that cannot be read at all.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, Error(std::string("\"bad.DOM\" holds a value out of range: ") + c.message));
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"bad.DOM"});

    // The same file is loaded once more with the cure added. With --no-include and without --save
    // nothing is written, so the status alone shows that the value was accepted.
    const ProcessResult cured = Run(Concat({"--load", "bad.DOM", "--no-include"}, c.cure));
    EXPECT_EQ(cured.status, 0) << cured.err;
}

// Several cures sit on a limit, such as 150 sides, height -5 and per side 0, which shows that the
// limits belong to the range. The stored totals are checked even with Wire on, where they are made
// again from the factors: the cure for 70000 is --main-parallel 20, which gives 20 x 2 = 40. NaN
// needs a test for finite numbers, because comparing it with a limit is false either way. These
// names go to GoogleTest unchanged and must hold no spaces.
INSTANTIATE_TEST_SUITE_P(
    Values, CliRefusedValueTest,
    ::testing::Values(RefusedCase{"Sides",
                                  [](std::string& f) { PatchInt(f, 12, 200); },
                                  "Sides must be an integer between 3 and 150",
                                  {"--sides", "6"}},
                      RefusedCase{"Sides_wrapped",
                                  [](std::string& f) { PatchInt(f, 12, 0xFFFFFFFF); },
                                  "Sides must be an integer between 3 and 150",
                                  {"--sides", "150"}},
                      RefusedCase{"Height",
                                  [](std::string& f) { PatchDouble(f, 32, 6.0); },
                                  "Height must be a number between -5 and 5",
                                  {"--height", "-5"}},
                      RefusedCase{"PerSide",
                                  [](std::string& f) { PatchDouble(f, 40, -1.0); },
                                  "Per Side must be a number between 0 and 1000",
                                  {"--per-side", "0"}},
                      RefusedCase{"MainParallel",
                                  [](std::string& f) { PatchInt(f, 64, 0); },
                                  "Main Parallel must be an integer between 1 and 65000",
                                  {"--main-parallel", "20"}},
                      RefusedCase{"SecondaryMeridian",
                                  [](std::string& f) { PatchInt(f, 60, 65001); },
                                  "Secondary Meridian must be an integer between 0 and 65000",
                                  {"--secondary-meridian", "4"}},
                      RefusedCase{"StoredMeridian",
                                  [](std::string& f) { PatchInt(f, 112, 0); },
                                  "Meridian must be an integer between 1 and 65000",
                                  {"--meridian", "20"}},
                      RefusedCase{"StoredParallel",
                                  [](std::string& f) { PatchInt(f, 132, 70000); },
                                  "Parallel must be an integer between 1 and 65000",
                                  {"--main-parallel", "20"}},
                      RefusedCase{"Parameter",
                                  [](std::string& f) { PatchDouble(f, 16, std::numeric_limits<double>::infinity()); },
                                  "Parameter must be a finite number",
                                  {"--parameter", "1"}},
                      RefusedCase{"Twist",
                                  [](std::string& f) { PatchDouble(f, 24, std::numeric_limits<double>::quiet_NaN()); },
                                  "Twist must be a finite number",
                                  {"--twist", "0"}}),
    [](const auto& info) { return std::string(info.param.what); });

// `reason` is the system's own wording for the error, ENOENT in one case and EISDIR in the other.
struct UnreadableCase {
    const char* what;
    const char* path;
    const char* reason;
};

void PrintTo(const UnreadableCase& c, std::ostream* os) { *os << c.what; }

class CliUnreadableFileTest : public ParameterFileCliTest, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(CliUnreadableFileTest, EndsWithStatusOneNamingTheFileAndTheReason) {
    const UnreadableCase& c = GetParam();
    // Made for both cases, so that one expected listing serves the missing file as well.
    std::filesystem::create_directory(work() / "folder");
    const ProcessResult result = Run({"--load", c.path, "--save", "out.DOM"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, Error(std::string("Cannot read \"") + c.path + "\": " + c.reason));
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"folder"});
}

// On Linux a folder can be opened for reading, and it is the read that fails. A check of the
// opening alone would not catch the second case.
INSTANTIATE_TEST_SUITE_P(Files, CliUnreadableFileTest,
                         ::testing::Values(UnreadableCase{"missing", "missing.DOM", "No such file or directory"},
                                           UnreadableCase{"folder", "folder", "Is a directory"}),
                         [](const auto& info) { return std::string(info.param.what); });

// A folder path that runs through a regular file fails for root too. The
// include file comes first and stays; the parameter file is not written.
TEST_F(ParameterFileCliTest, FailedSaveEndsWithStatusOne) {
    WriteFile(work() / "plain", "x");
    // "sub" does not exist either, but the path already breaks at "plain", hence "Not a directory"
    // and not "No such file or directory".
    const ProcessResult only = Run({"--no-include", "--save", "plain/sub/x.DOM"});
    EXPECT_EQ(only.status, 1);
    EXPECT_EQ(only.out, "");
    EXPECT_EQ(only.err, Error("Cannot write \"plain/sub/x.DOM\": Not a directory"));
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"plain"});

    const ProcessResult both = Run({"--save", "plain/x.DOM"});
    EXPECT_EQ(both.status, 1);
    // The include file was finished before the save failed, so its path is still reported although
    // the run ends with status 1.
    EXPECT_EQ(both.out, (work() / "Dome.INC").string() + "\n");
    EXPECT_EQ(both.err, Error("Cannot write \"plain/x.DOM\": Not a directory"));
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"Dome.INC", "plain"}));
    // The file standing in the way keeps its contents; it is not replaced by a folder to make the
    // path work.
    EXPECT_EQ(ReadFile(work() / "plain"), "x");
}

// A save onto a full disk keeps the previous parameter file as it was: a
// tiny tmpfs, filled up, in a mount namespace of the test's own. The save
// is refused before anything is written, with both figures.
TEST_F(ParameterFileCliTest, SaveOntoAFullDiskKeepsThePreviousFile) {
    const std::filesystem::path disk = work() / "disk";
    // x.DOM is written while there is still room, then dd fills the disk until it fails, with its
    // complaint dropped so that it does not mix into the compared output. The status is kept in a
    // variable because ls and cat would overwrite $?. Both of them print to standard error, behind
    // the program's message.
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99\n"
        "printf old > \"$1/x.DOM\"\n"
        "dd if=/dev/zero of=\"$1/fill\" bs=4096 2>/dev/null\n"
        "\"$2\" --no-include --save \"$1/x.DOM\"\n"
        "status=$?\n"
        "ls -A \"$1\" >&2\n"
        "cat \"$1/x.DOM\" >&2\n"
        "exit $status\n";
    const MountRun run = RunOnOwnMount(script, disk, "the parameter file must be saved onto a full disk");
    // Where no mount can be made the test is skipped, since without a full disk the save would
    // simply succeed.
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    const ProcessResult& result = run.result;
    EXPECT_EQ(result.status, 1);
    // 137 is the line feed of the empty name and the block of 136. The listing shows that no
    // half-written file was left beside the two, and "old" ends without a line feed because printf
    // wrote none.
    EXPECT_EQ(result.err, "cupolith-cli: Cannot write \"" + (disk / "x.DOM").string() +
                              "\": it may take up to 137 bytes and its file system has 0 bytes free\nfill\nx.DOM\nold");
}

// The window shows a flag as checked only when it is 1 and truncates a
// diagonal to a check state; the values written are those the window's
// Generate would copy back.
TEST_F(ParameterFileCliTest, OddSwitchValuesAreTakenAsTheWindowShowsThem) {
    std::string file = DefaultFileBytes();
    PatchInt(file, 48, 7);       // Inverse
    PatchInt(file, 52, 2);       // Wire
    PatchDouble(file, 72, 1.5);  // Main diagonal
    PatchDouble(file, 80, 2.0);  // Secondary diagonal
    PatchInt(file, 92, 1);       // Smooth
    WriteFile(work() / "odd.DOM", file);

    const ProcessResult result = Run({"--load", "odd.DOM", "--save", "out.DOM"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Inverse 7 and Wire 2 are not 1 and count as off. The diagonal 1.5 is cut to 1 and is on,
    // while 2.0 gives 2, which is not the checked state, and is off. Wire off keeps the file's
    // totals, but these are the default 20 and 40, so no other field changes.
    CDomeShape expected;
    expected.m_Inverse = 0;
    expected.m_Wire = 0;
    expected.m_MainDiagonal = 1.0;
    expected.m_SecondaryDiagonal = 0.0;
    expected.m_Smooth = 1;
    // The switches are saved as they were understood, not as they were stored. An unknown
    // catalogue index, by contrast, goes back unchanged.
    EXPECT_EQ(ReadFile(work() / "out.DOM"), EncodeDomeFile(expected, ""));
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), LibraryFile(expected));
}

// The name line is taken as bytes; only the include file's identifier is
// made safe, so a name cannot steer the file out of its folder.
TEST_F(ParameterFileCliTest, TheFilesNameLineNamesTheDome) {
    std::string file = DefaultFileBytes();
    // Put in front of the line feed that the default file begins with, so the name is these six
    // bytes, carriage return included, as a line with a Windows ending would leave it.
    file.insert(0, "../up\r");
    WriteFile(work() / "up.DOM", file);
    const ProcessResult result = Run({"--load", "up.DOM", "--save", "again.DOM"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Both dots, the slash and the carriage return turn into underscores, one for one, which gives
    // "___up_" in the work folder itself.
    EXPECT_EQ(result.out, (work() / "___up_.INC").string() + "\n" + (work() / "again.DOM").string() + "\n");
    EXPECT_TRUE(ReadFile(work() / "___up_.INC").starts_with("// Cupolith : ___up_\n"));
    // The saved file has the name as it was read; the identifier made from it does not find its
    // way back.
    EXPECT_EQ(ReadFile(work() / "again.DOM"), file);
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"___up_.INC", "again.DOM", "up.DOM"}));
}

TEST_F(ParameterFileCliTest, NameWithALineFeedCannotBeSaved) {
    // Read back, such a file would have the name "a", and its block would begin with "b" and a
    // line feed, which shifts the fields by two bytes.
    const ProcessResult result = Run({"--name", "a\nb", "--save", "x.DOM"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, Error("--name cannot hold a line feed with --save: the parameter file ends the name there"));
    EXPECT_TRUE(WorkEntries().empty());
}

TEST_F(ParameterFileCliTest, HelpShowsTheParameterFileOptions) {
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    // The search text starts at a new line with its indent and ends in a space, so an option
    // merely mentioned in another one's description, or one that is the beginning of a longer
    // name, does not count.
    for (const char* option : {"--load FILE.DOM", "--save FILE.DOM", "--no-include", "--no-inverse", "--no-smooth",
                               "--no-main-diagonal", "--no-secondary-diagonal", "--face", "--wire"})
        EXPECT_NE(help.out.find(std::string("\n  ") + option + " "), std::string::npos) << option;

    // An empty value is turned down as a bad command line, with status 2, and is not tried as a
    // path, which would end with status 1.
    const ProcessResult empty = Run({"--load", ""});
    EXPECT_EQ(empty.status, 2);
    EXPECT_EQ(empty.err, Error("--load accepts a parameter file, not \"\""));
}

}  // namespace

namespace {

// A file saved with Wire off keeps the totals typed apart from the factors.
std::string WireOffFile() {
    // The stored totals disagree with the factors on purpose: 4 x (4 + 1) would be 20 and not 7,
    // and the default parallel factors would give 40 and not 9. The tests below can tell by this
    // which of the two the program used.
    CDomeShape shape;
    shape.m_Wire = 0;
    shape.m_MainMeridian = 4;
    shape.m_SecondaryMeridian = 4;
    shape.m_Meridian = 7;
    shape.m_Parallel = 9;
    return EncodeDomeFile(shape, "");
}

// With Wire off the window writes the file's totals, not the factors'
// products: 7 x 5 sides x 9 rows, 630 triangles.
TEST_F(ParameterFileCliTest, LoadWithWireOffTakesTheFilesTotals) {
    const std::string file = WireOffFile();
    WriteFile(work() / "off.DOM", file);
    const ProcessResult result = Run({"--load", "off.DOM", "--save", "again.DOM"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Decoded without the SetGrid call that the short files need, because with Wire off the totals
    // must stay as they were read.
    CDomeShape expected;
    std::istringstream in(file);
    DecodeDomeFile(in, expected);
    expected.SelectFunctions();
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), LibraryFile(expected));
    const std::string include = ReadFile(work() / "Dome.INC");
    std::size_t triangles = 0;
    // Counts the word wherever it occurs in the include file. 7 x 5 x 9 makes 315 cells of two
    // triangles each; the factors' products would give 20 x 5 x 40 x 2 = 8000.
    for (std::size_t at = include.find("triangle"); at != std::string::npos; at = include.find("triangle", at + 1))
        ++triangles;
    EXPECT_EQ(triangles, 630u);
    // The disagreeing totals go back into the file as they came, next to the untouched factors.
    EXPECT_EQ(ReadFile(work() / "again.DOM"), file);

    // A total given on the line still sets both.
    const ProcessResult typed = Run({"--load", "off.DOM", "--meridian", "12", "--no-include", "--save", "m.DOM"});
    ASSERT_EQ(typed.status, 0) << typed.err;
    // Starts from the loaded dome, so the parallel total of 9 must survive a change to the
    // meridians.
    CDomeShape twelve = expected;
    // The typed total also becomes the main factor, and with the secondary factor at 0 the product
    // 12 x (0 + 1) agrees with it.
    twelve.m_Meridian = twelve.m_MainMeridian = 12;
    twelve.m_SecondaryMeridian = 0;
    EXPECT_EQ(ReadFile(work() / "m.DOM"), EncodeDomeFile(twelve, ""));
}

// With Wire on, the totals follow the factors, whatever the file stored.
TEST_F(ParameterFileCliTest, LoadWithWireOnMakesTheTotalsFromTheFactors) {
    std::string file = WireOffFile();
    // Offset 52 is the Wire flag; the file is otherwise the one of the test above.
    PatchInt(file, 52, 1);
    WriteFile(work() / "on.DOM", file);
    const ProcessResult result = Run({"--load", "on.DOM", "--no-include", "--save", "again.DOM"});
    ASSERT_EQ(result.status, 0) << result.err;
    // Just the two totals may differ from the loaded file: 7 at offset 112 becomes 4 x 5 = 20, and
    // 9 at offset 132 becomes 20 x 2 = 40.
    std::string expected = file;
    PatchInt(expected, 112, 20);
    PatchInt(expected, 132, 40);
    EXPECT_EQ(ReadFile(work() / "again.DOM"), expected);
}

// `args` is the line without --save, which the test appends, and `message` is the part after the
// common beginning of the refusal.
struct UnsavableCase {
    const char* what;
    std::vector<std::string> args;
    std::string message;
};

void PrintTo(const UnsavableCase& c, std::ostream* os) { *os << c.what; }

class CliUnsavableTest : public ParameterFileCliTest, public ::testing::WithParamInterface<UnsavableCase> {};

// What --save would write and --load then refuse stops the run before any
// file is written; the same line without --save writes.
TEST_P(CliUnsavableTest, EndsWithStatusTwoBeforeAnyFile) {
    const UnsavableCase& c = GetParam();
    // Written for all the cases, though one alone loads it, so that the expected listing is the
    // same throughout.
    WriteFile(work() / "ok.DOM", DefaultFileBytes());
    const ProcessResult result = Run(Concat(c.args, {"--save", "x.DOM"}));
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, Error("--save would write what --load refuses: " + c.message));
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"ok.DOM"});
}

// The factors are within their own limits, but the totals are not: 65000 x (1 + 1) = 130000
// parallels, and 20000 x (4 + 1) = 100000 meridians with the loaded secondary factor. In the
// repeated count the last value is used, not the 2 before it. The case without --no-include shows
// that Dome.INC is held back too. The name is one byte over the limit.
INSTANTIATE_TEST_SUITE_P(
    Lines, CliUnsavableTest,
    ::testing::Values(
        UnsavableCase{"total_from_the_factors",
                      {"--no-include", "--main-parallel", "65000", "--secondary-parallel", "1"},
                      "Parallel must be an integer between 1 and 65000"},
        UnsavableCase{"repeated_count",
                      {"--no-include", "--main-parallel", "2", "--main-parallel", "65000", "--secondary-parallel", "1"},
                      "Parallel must be an integer between 1 and 65000"},
        UnsavableCase{"over_a_loaded_file",
                      {"--load", "ok.DOM", "--no-include", "--main-meridian", "20000", "--main-meridian", "20000"},
                      "Meridian must be an integer between 1 and 65000"},
        UnsavableCase{"with_the_include_file",
                      {"--main-parallel", "65000", "--secondary-parallel", "1", "--no-face"},
                      "Parallel must be an integer between 1 and 65000"},
        UnsavableCase{"name_too_long",
                      {"--no-include", "--name", std::string(4097, 'n')},
                      "A dome name cannot be longer than 4096 bytes"}),
    [](const auto& info) { return std::string(info.param.what); });

// Whatever --save writes, --load takes back.
TEST_F(ParameterFileCliTest, WhatSaveWritesLoadAccepts) {
    // These lines sit on the limits that the refused ones pass: 65000 x (0 + 1) and 13000 x (4 +
    // 1) both make 65000, and the name has exactly 4096 bytes.
    const std::vector<std::vector<std::string>> lines = {
        {"--main-parallel", "65000", "--secondary-parallel", "0"},
        {"--main-meridian", "13000", "--secondary-meridian", "4"},
        {"--meridian", "65000", "--parallel", "1"},
        {"--name", std::string(4096, 'n')},
        kTourOptions,
    };
    for (const auto& line : lines) {
        // A failure would otherwise print the name of 4096 letters, so the value is cut to eight
        // characters. Each line needs at least an option and its value for this.
        SCOPED_TRACE(line.front() + " " + line[1].substr(0, 8));
        const ProcessResult saved = Run(Concat(line, {"--no-include", "--save", "x.DOM"}));
        ASSERT_EQ(saved.status, 0) << saved.err;
        // The loaded dome is saved under a second name, so the comparison shows that the values
        // came through and not merely that the file was accepted.
        const ProcessResult loaded = Run({"--load", "x.DOM", "--no-include", "--save", "y.DOM"});
        EXPECT_EQ(loaded.status, 0) << loaded.err;
        EXPECT_EQ(ReadFile(work() / "y.DOM"), ReadFile(work() / "x.DOM"));
    }
}

// A name in Windows-1252, as files written on Windows hold it, goes back
// byte for byte.
TEST_F(ParameterFileCliTest, ALegacyNameIsSavedBackAsItCame) {
    // substr(1) drops the empty name's line feed, since the new name brings its own. F4 before "m"
    // and a lone 80 are not valid UTF-8, so a detour through a UTF-8 conversion would change or
    // lose them.
    const std::string file = "D\xF4me \x80\n" + DefaultFileBytes().substr(1);
    WriteFile(work() / "legacy.DOM", file);
    const ProcessResult result = Run({"--load", "legacy.DOM", "--no-include", "--save", "again.DOM"});
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(ReadFile(work() / "again.DOM"), file);
}

// A device, a FIFO or a name line beyond 4096 bytes is no parameter file:
// refused at once, with status 1 and nothing written.
TEST_F(ParameterFileCliTest, LoadRefusesWhatIsNotAParameterFile) {
    // Nobody writes to this FIFO, so a plain open for reading would wait without end. /dev/zero
    // does not end and holds no line feed, so reading a name line from it would not finish either.
    // Both have to be refused by their type, before they are read.
    ASSERT_EQ(::mkfifo((work() / "fifo.DOM").c_str(), 0600), 0);
    // A whole default file follows the 5000 letters, line feed included, so the length of the name
    // is the one thing wrong with it.
    WriteFile(work() / "long.DOM", std::string(5000, 'n') + DefaultFileBytes());
    const std::pair<std::string, std::string> cases[] = {
        {"/dev/zero", "not a regular file but a character device"},
        {"fifo.DOM", "not a regular file but a FIFO"},
        {"long.DOM", "its name line is longer than 4096 bytes"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path);
        const ProcessResult result = Run({"--load", path, "--save", "out.DOM"});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, "");
        // The path is quoted as it was given, and the reason is the program's own wording, unlike
        // the system's texts for a missing file or a folder.
        EXPECT_EQ(result.err, Error("Cannot read \"" + path + "\": " + reason));
    }
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"fifo.DOM", "long.DOM"}));
}

}  // namespace
