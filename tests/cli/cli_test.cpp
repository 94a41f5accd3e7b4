// cupolith-cli run as a real process: what it writes, where, its messages
// and its exit status.
#include <gtest/gtest.h>

#include <csignal>

#include "cli_fixture.h"
#include "formats/size_bound.h"
#include "geometry/catalogue.h"
#include "io/free_space.h"
#include "params/dome_file.h"
#include "tests/params/number_forms.h"

using namespace cupolith;

namespace {

// With no argument, the program must take its name, folder and shape from its defaults. Run starts
// it in work(), while its captured output is kept in the parent folder, so the listing of work()
// shows just what the program itself put there.
TEST_F(CliTest, NoOptionWritesTheDefaultDomeIntoTheCurrentFolder) {
    const ProcessResult result = Run({});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, (work() / "Dome.INC").string() + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"Dome.INC"});
    CDomeShape shape;
    // The reference comes from a default CDomeShape written by the library, so this checks the
    // program's defaults against the library's, not the text itself.
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), LibraryFile(shape));
    // A literal header, because the comparison above would still pass if program and library
    // changed their first line together.
    EXPECT_TRUE(ReadFile(work() / "Dome.INC").starts_with("// Cupolith : Dome\n"));
}

// One command line and the same dome built by hand. The two are joined by the file text: the
// program writes from args, the library writes after expect has set up a shape, and the results
// must be equal byte for byte.
struct OptionCase {
    const char* what;
    std::vector<std::string> args;
    // A plain function pointer, so the lambdas in the table must not capture anything. It receives
    // a default shape and sets just what the options change.
    void (*expect)(CDomeShape&);
    // The stem of the expected file, already in the form the program turns the name into: the
    // arguments give "a-b c", and this field holds "a_b_c".
    const char* name;
};

// Short names in test listings instead of the parameter's bytes.
void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.what; }

// GoogleTest builds a new fixture object for each parameter, so the cases don't share a work
// folder and a Dome.INC from one case can't satisfy another.
class CliOptionTest : public CliTest, public ::testing::WithParamInterface<OptionCase> {};

// Each option lands in the right field: the file equals the library's for
// the same dome.
TEST_P(CliOptionTest, WritesWhatTheLibraryWritesForTheSameDome) {
    const OptionCase& c = GetParam();
    const ProcessResult result = Run(c.args);
    // This stops the case on failure, since without a written file the comparisons below would
    // just add noise. The program's stderr is shown as the reason.
    ASSERT_EQ(result.status, 0) << result.err;
    const std::string file = std::string(c.name) + ".INC";
    EXPECT_EQ(result.out, (work() / file).string() + "\n");
    CDomeShape shape;
    // The shape starts from the defaults, so options that a case leaves out are checked too: a
    // changed default in the program shows up as a difference in the file.
    c.expect(shape);
    // This has to follow expect, which assigns the catalogue indexes straight to the fields;
    // called earlier, it would work from the default indexes.
    shape.SelectFunctions();
    EXPECT_EQ(ReadFile(work() / file), LibraryFile(shape, c.name));
}

// The table covers both ways to pass a value (separate or after "="), both ways to choose a shape
// (index or label), and what becomes of counts that are not given. A new option needs a case here
// whose value differs from the default, or the file would be equal even if the option were
// ignored.
INSTANTIATE_TEST_SUITE_P(Options, CliOptionTest,
                         ::testing::Values(OptionCase{"everything",
                                                      {"--name",
                                                       "a-b c",
                                                       "--base",
                                                       "Napperon",
                                                       "--slope",
                                                       "3",
                                                       "--window",
                                                       "Sinus",
                                                       "--sides",
                                                       "7",
                                                       "--parameter",
                                                       "0.3",
                                                       "--twist",
                                                       "-30",
                                                       "--height",
                                                       "1.5",
                                                       "--per-side",
                                                       "2",
                                                       "--inverse",
                                                       "--smooth",
                                                       "--main-diagonal",
                                                       "--secondary-diagonal",
                                                       "--main-meridian",
                                                       "2",
                                                       "--secondary-meridian",
                                                       "1",
                                                       "--main-parallel",
                                                       "3",
                                                       "--secondary-parallel",
                                                       "2"},
                                                      [](CDomeShape& s) {
                                                          // Base and window are given by label and the slope
                                                          // by number, yet all three end up as indexes:
                                                          // "Napperon" gives 3, "3" gives 3 and "Sinus" gives
                                                          // 2.
                                                          s.m_BaseIndex = 3;
                                                          s.m_SlopeIndex = 3;
                                                          s.m_WindowIndex = 2;
                                                          s.m_Sides = 7;
                                                          s.m_Parameter = 0.3;
                                                          s.m_Twist = -30;
                                                          s.m_Height = 1.5;
                                                          s.m_PerSide = 2;
                                                          s.m_Inverse = 1;
                                                          s.m_Smooth = 1;
                                                          // The diagonals are switched on by options without a
                                                          // value, but the shape holds them as numbers, so the
                                                          // reference sets 1.0.
                                                          s.m_MainDiagonal = 1.0;
                                                          s.m_SecondaryDiagonal = 1.0;
                                                          // The arguments after the shape are sides, main and
                                                          // secondary meridians, then main and secondary
                                                          // parallels, here 7, 2, 1, 3, 2 as on the command
                                                          // line.
                                                          SetGrid(s, 7, 2, 1, 3, 2);
                                                      },
                                                      "a_b_c"},
                                           OptionCase{
                                               "inline values and labels with blanks",
                                               {"--name=x", "--base=Croix de Malte",
                                                "--slope=Parabole-Sinus carr\u00e9", "--window=13", "--sides=3",
                                                "--main-meridian=1", "--secondary-meridian=0", "--main-parallel=2"},
                                               [](CDomeShape& s) {
                                                   // These labels contain blanks, and the slope's also
                                                   // a non-ASCII letter; they must match as a whole
                                                   // within one argument. "Croix de Malte" is base 12
                                                   // and "Parabole-Sinus carré" is slope 10.
                                                   s.m_BaseIndex = 12;
                                                   s.m_SlopeIndex = 10;
                                                   s.m_WindowIndex = 13;
                                                   // The secondary parallel isn't among the options, so
                                                   // the last 1 is the default that must survive while
                                                   // the other four counts change.
                                                   SetGrid(s, 3, 1, 0, 2, 1);
                                               },
                                               "x"},
                                           OptionCase{"totals set the main counts and clear the secondary ones",
                                                      {"--meridian", "7", "--parallel", "9", "--no-wire"},
                                                      [](CDomeShape& s) {
                                                          // A total replaces both counts of its pair: 7
                                                          // meridians become 7 main and 0 secondary, 9
                                                          // parallels become 9 and 0. If the default secondary
                                                          // counts stayed, the grid would be finer than the
                                                          // total asked for. The 5 is the default number of
                                                          // sides.
                                                          SetGrid(s, 5, 7, 0, 9, 0);
                                                          s.m_Wire = 0;
                                                      },
                                                      "Dome"},
                                           OptionCase{"wire only",
                                                      {"--no-face", "--main-meridian", "1"},
                                                      [](CDomeShape& s) {
                                                          // Setting one main count must leave its secondary
                                                          // count alone: the main meridians go to 1 while the
                                                          // default 4 secondary ones remain, unlike with a
                                                          // total.
                                                          SetGrid(s, 5, 1, 4, 20, 1);
                                                          s.m_Face = 0;
                                                      },
                                                      "Dome"},
                                           OptionCase{"the last of a repeated option counts",
                                                      {"--sides", "9", "--sides", "4", "--twist", "1e1"},
                                                      [](CDomeShape& s) {
                                                          // The later "--sides 4" wins over 9. The next two
                                                          // values, 4 and 4, are the default meridian counts
                                                          // and have nothing to do with the sides.
                                                          SetGrid(s, 4, 4, 4, 20, 1);
                                                          // "1e1" is 10, so real-valued options take exponent
                                                          // notation.
                                                          s.m_Twist = 10;
                                                      },
                                                      "Dome"},
                                           OptionCase{"the threads change nothing in the file",
                                                      {"--threads", "3", "--smooth", "--threads=1024"},
                                                      [](CDomeShape& s) { s.m_Smooth = 1; },
                                                      "Dome"}),
                         [](const auto& info) {
                             // GoogleTest accepts letters, digits and underscores in a parameter
                             // name, and the names within a suite must differ. Blanks are replaced
                             // here, so "wire only" is listed as "wire_only"; a description with a
                             // comma or hyphen would need more than this.
                             std::string name = info.param.what;
                             for (char& ch : name)
                                 if (ch == ' ') ch = '_';
                             return name;
                         });

// A rejected command line and its message, without the "cupolith-cli: " prefix and the final
// newline, which the test adds.
struct BadCase {
    std::vector<std::string> args;
    std::string message;
};

// GoogleTest finds this through the argument's type, so it must stay in the same namespace as
// BadCase. It prints the command line, which tells these cases apart, as they have no
// descriptions.
void PrintTo(const BadCase& c, std::ostream* os) {
    for (const std::string& arg : c.args) *os << arg << ' ';
}

// This is a fixture separate from CliOptionTest because WithParamInterface ties a suite to a
// single parameter type.
class CliBadValueTest : public CliTest, public ::testing::WithParamInterface<BadCase> {};

// Status 2 stands for a command line that can't be carried out, as opposed to 1 for a file that
// can't be written. Comparing the whole of stderr also rules out a second message, and the empty
// folder shows that the program stopped before leaving a file.
TEST_P(CliBadValueTest, EndsWithStatusTwoAndOneLineNamingTheOption) {
    const BadCase& c = GetParam();
    const ProcessResult result = Run(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "cupolith-cli: " + c.message + "\n");
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(WorkEntries().empty());
}

// Ranges are probed just outside their ends, such as 2 and 151 for 3 to 150. Other cases fix the
// parsing rules: "5.0" is not a whole number, a decimal comma is refused, labels are matched with
// their case and without trimming, and a total conflicts with its parts in either order, even when
// the part is 0. The cases get their position as their name, so inserting one renumbers those
// after it.
INSTANTIATE_TEST_SUITE_P(
    Values, CliBadValueTest,
    ::testing::Values(
        BadCase{{"--sides", "2"}, "--sides accepts a whole number from 3 to 150, not \"2\""},
        BadCase{{"--sides", "151"}, "--sides accepts a whole number from 3 to 150, not \"151\""},
        BadCase{{"--sides", "5.0"}, "--sides accepts a whole number from 3 to 150, not \"5.0\""},
        BadCase{{"--sides", "-5"}, "--sides accepts a whole number from 3 to 150, not \"-5\""},
        BadCase{{"--sides", ""}, "--sides accepts a whole number from 3 to 150, not \"\""},
        BadCase{{"--sides", "99999999999999999999"},
                "--sides accepts a whole number from 3 to 150, not \"99999999999999999999\""},
        BadCase{{"--height", "5.5"}, "--height accepts a number from -5 to 5, not \"5.5\""},
        BadCase{{"--height", "-5.000001"}, "--height accepts a number from -5 to 5, not \"-5.000001\""},
        BadCase{{"--height", "0,5"}, "--height accepts a number from -5 to 5, not \"0,5\""},
        BadCase{{"--per-side", "-1"}, "--per-side accepts a number from 0 to 1000, not \"-1\""},
        BadCase{{"--per-side", "1001"}, "--per-side accepts a number from 0 to 1000, not \"1001\""},
        BadCase{{"--parameter", "abc"}, "--parameter accepts a number, not \"abc\""},
        BadCase{{"--twist", "inf"}, "--twist accepts a number, not \"inf\""},
        BadCase{{"--twist", "nan"}, "--twist accepts a number, not \"nan\""},
        BadCase{{"--main-meridian", "0"}, "--main-meridian accepts a whole number from 1 to 65000, not \"0\""},
        BadCase{{"--secondary-meridian", "65001"},
                "--secondary-meridian accepts a whole number from 0 to 65000, not \"65001\""},
        BadCase{{"--main-parallel", "0"}, "--main-parallel accepts a whole number from 1 to 65000, not \"0\""},
        BadCase{{"--secondary-parallel", "x"},
                "--secondary-parallel accepts a whole number from 0 to 65000, not \"x\""},
        BadCase{{"--meridian", "65001"}, "--meridian accepts a whole number from 1 to 65000, not \"65001\""},
        BadCase{{"--parallel", "0"}, "--parallel accepts a whole number from 1 to 65000, not \"0\""},
        BadCase{{"--base", "14"}, "--base accepts an index from 0 to 13 or a base label that --list shows, not \"14\""},
        BadCase{{"--base", "cercle"},
                "--base accepts an index from 0 to 13 or a base label that --list shows, not \"cercle\""},
        BadCase{{"--slope", "-1"},
                "--slope accepts an index from 0 to 19 or a slope label that --list shows, not \"-1\""},
        BadCase{{"--window", "Sans "},
                "--window accepts an index from 0 to 13 or a window label that --list shows, not \"Sans \""},
        BadCase{{"--sides"}, "--sides needs a value: a whole number from 3 to 150"},
        BadCase{{"--threads", "0"}, "--threads accepts a whole number from 1 to 1024, not \"0\""},
        BadCase{{"--threads", "1025"}, "--threads accepts a whole number from 1 to 1024, not \"1025\""},
        BadCase{{"--threads=-1"}, "--threads accepts a whole number from 1 to 1024, not \"-1\""},
        BadCase{{"--threads"}, "--threads needs a value: a whole number from 1 to 1024"},
        BadCase{{"--name"}, "--name needs a value: any text"}, BadCase{{"--smooth=1"}, "--smooth takes no value"},
        BadCase{{"--frobnicate"}, "unknown option \"--frobnicate\"; --help lists the options"},
        BadCase{{"-s", "5"}, "unexpected argument \"-s\"; --help lists the options"},
        BadCase{{"dome"}, "unexpected argument \"dome\"; --help lists the options"},
        BadCase{{"--meridian", "10", "--main-meridian", "2"},
                "--meridian sets the total; give it without --main-meridian and --secondary-meridian"},
        BadCase{{"--secondary-meridian", "2", "--meridian", "10"},
                "--meridian sets the total; give it without --main-meridian and --secondary-meridian"},
        BadCase{{"--parallel", "10", "--secondary-parallel", "0"},
                "--parallel sets the total; give it without --main-parallel and --secondary-parallel"},
        // A bad value anywhere stops everything, even a later --list.
        BadCase{{"--sides", "1", "--list"}, "--sides accepts a whole number from 3 to 150, not \"1\""}));

// Switching off both sections is a valid request with nothing to write, not an error: the status
// is 0 and no path is printed, since the path on stdout announces a written file.
TEST_F(CliTest, BothSectionsOffWriteNothingAndSucceed) {
    // The old content makes a difference visible that an empty folder could not: a file replaced
    // by an empty one would fail the check below.
    WriteFile(work() / "Dome.INC", "old");
    const ProcessResult result = Run({"--no-face", "--no-wire"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), "old");
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"Dome.INC"});
}

// The folder is given relative to the current one, yet the printed path is the full one, built
// here from work().
TEST_F(CliTest, OutputDirChoosesTheFolder) {
    std::filesystem::create_directory(work() / "out");
    const ProcessResult result = Run({"--output-dir", "out", "--name", "n"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, (work() / "out" / "n.INC").string() + "\n");
    EXPECT_TRUE(std::filesystem::exists(work() / "out" / "n.INC"));
}

// The message must carry the full target path and the system's own reason, and the status must be
// 1, because the command line itself was valid.
TEST_F(CliTest, FileErrorEndsWithStatusOneAndTheWritersMessage) {
    // A regular file is used as a parent folder. The system refuses any path below it with "Not a
    // directory", which holds for root too, whereas a folder without write permission would not
    // stop root.
    WriteFile(work() / "plain", "x");
    const ProcessResult result = Run({"--output-dir", (work() / "plain" / "sub").string()});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "cupolith-cli: Cannot write \"" + (work() / "plain" / "sub" / "Dome.INC").string() +
                              "\": Not a directory\n");
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"plain"});
}

TEST_F(CliTest, GridTooLargeEndsWithStatusTwoBeforeAnyFile) {
    WriteFile(work() / "Dome.INC", "old");
    // With 65000 secondary meridians for each main one, the total is 65000 x 65001 = 4225065000.
    // That still fits in 32 bits; multiplied by 150 sides it gives 633759750000 columns, so the
    // limit is passed only by the product. --no-wire leaves the face as the part that can be
    // refused.
    const ProcessResult result =
        Run({"--main-meridian", "65000", "--secondary-meridian", "65000", "--sides", "150", "--no-wire"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err,
              "cupolith-cli: The face mesh is too large: Meridian 4225065000 x Sides 150 gives more than "
              "4294967295 columns\n");
    // The refusal must come before the target is touched, so the earlier file keeps its content
    // and has no neighbour.
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), "old");
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"Dome.INC"});

    // The same counts with the face switched off reach the wire frame's own limit. Without
    // --no-face, the face's message could hide whether the wire frame is checked at all.
    const ProcessResult wire = Run({"--main-meridian", "65000", "--secondary-meridian", "65000", "--no-face"});
    EXPECT_EQ(wire.status, 2);
    EXPECT_NE(wire.err.find("The wire frame is too large"), std::string::npos) << wire.err;
}

// Points that can't be computed don't make the run fail: the file is still written and announced
// on stdout, and the notice goes to stderr, where it can't mix with the path.
TEST_F(CliTest, SingularParametersSucceedAndSayWhatWasLeftOut) {
    const ProcessResult result =
        Run({"--base", "Napperon", "--parameter", "-1", "--sides", "3", "--meridian", "2", "--parallel", "2"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, (work() / "Dome.INC").string() + "\n");
    EXPECT_NE(result.err.find("left out"), std::string::npos) << result.err;
    // A "nan" in the include file would not be a number to POV-Ray, which would read it as an
    // identifier and stop parsing.
    EXPECT_EQ(ReadFile(work() / "Dome.INC").find("nan"), std::string::npos);
}

// Each line is catalogue name, index and label, separated by tabs, so a label may contain blanks
// and the line can still be split.
TEST_F(CliTest, ListShowsTheThreeCataloguesOnePerLine) {
    const ProcessResult result = Run({"--list"});
    EXPECT_EQ(result.status, 0);
    const std::vector<std::string> lines = SplitLines(result.out);
    // This must be an ASSERT, because the checks below index into the lines and would read past
    // the end of a shorter list.
    ASSERT_EQ(lines.size(), 14u + 20u + 14u);
    // The position runs on through the three catalogues while i starts again at 0 in each, so the
    // order base, slope, window is checked along with the content.
    std::size_t line = 0;
    for (Catalogue catalogue : {Catalogue::Base, Catalogue::Slope, Catalogue::Window})
        for (int i = 0; i < CatalogueSize(catalogue); ++i)
            EXPECT_EQ(lines[line++], std::string(CatalogueName(catalogue)) + "\t" + std::to_string(i) + "\t" +
                                         std::string(*CatalogueLabel(catalogue, i)));
    // Fixed entries, since the loop takes its expected text from the same catalogue functions and
    // would not notice a reordered catalogue. Slope 10 is found at 14 + 10 = 24, after the 14
    // bases.
    EXPECT_EQ(lines[4], "base\t4\tCercle");
    EXPECT_EQ(lines[14 + 10], "slope\t10\tParabole-Sinus carr\u00e9");
    EXPECT_EQ(lines.back(), "window\t13\tCarree decalee");
    EXPECT_TRUE(WorkEntries().empty());
}

TEST_F(CliTest, VersionAndHelp) {
    const ProcessResult version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "cupolith-cli 1.0.0.1\n");

    // Options are searched for with two blanks before and one after, so that they must stand in
    // the list as entries and not just be mentioned in a sentence.
    const ProcessResult help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("Usage: cupolith-cli [OPTION]...\n"));
    for (const char* option : {"--name TEXT",
                               "--base I|LABEL",
                               "--slope I|LABEL",
                               "--window I|LABEL",
                               "--sides N",
                               "--parameter X",
                               "--twist X",
                               "--height X",
                               "--per-side X",
                               "--inverse",
                               "--smooth",
                               "--main-diagonal",
                               "--secondary-diagonal",
                               "--no-face",
                               "--no-wire",
                               "--main-meridian N",
                               "--secondary-meridian N",
                               "--main-parallel N",
                               "--secondary-parallel N",
                               "--meridian N",
                               "--parallel N",
                               "--output-dir DIR",
                               "--list",
                               "--help",
                               "--version"})
        EXPECT_NE(help.out.find(std::string("  ") + option + " "), std::string::npos) << option;
    EXPECT_TRUE(WorkEntries().empty());
}

// Ctrl-C in the middle of a large dome: the previous file stays, and no
// temporary file is left behind.
TEST_F(CliTest, InterruptKeepsThePreviousFile) {
    WriteFile(work() / "Dome.INC", "old");
    // With the default 5 sides this makes 400 x 5 = 2000 columns by 400 parallels, enough work for
    // the signal to arrive before the end. StartProcess returns while the program runs, and its
    // output goes to the parent folder so that the listing of work() stays exact. The wait also
    // ends if the program finishes early; the second HasEnded then makes the test fail instead of
    // passing without an interrupt.
    const pid_t pid = StartProcess({kCli, "--meridian", "400", "--parallel", "400", "--no-wire"}, work(),
                                   {logs.path() / "stdout", logs.path() / "stderr"});
    // Wait until the temporary file is open, so the signal comes mid-write.
    const bool writing = WaitUntil([&] { return WritesUnnamedFileIn(pid, work()) || HasEnded(pid); }) && !HasEnded(pid);
    ::kill(pid, SIGINT);
    // The process must be gone before the folder is examined, or its cleanup could still be under
    // way.
    const int status = WaitForProcess(pid);
    EXPECT_TRUE(writing) << "the temporary file never appeared";
    // This is the shell's way to report an end by a signal, 130 for SIGINT, which is 2. A program
    // that swallowed the signal and exited with 0 or 1 would fail here.
    EXPECT_EQ(status, 128 + SIGINT);
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), "old");
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"Dome.INC"});
}

// cupolith-cli with its include file on a tmpfs of the given mount options,
// in a mount namespace of the test's own, which vanishes with it; an old
// Dome.INC is there first. Needs the right to mount, as root in CI has.
// Its stderr ends with what the disk holds afterwards and the old file.
class TinyDiskTest : public CliTest {
protected:
    // The folder must not exist yet, as RunOnOwnMount creates it. The options become part of the
    // shell text, so they must be plain mount options without blanks or quotes; the folder and the
    // program arrive as $1 and $2 instead, where quoting keeps them whole.
    MountRun WriteOnTinyDisk(const std::filesystem::path& disk, const std::string& options, std::string_view because) {
        // Status 99 is kept for a failed mount, which the caller turns into a skip. The program's
        // status is saved at once because ls and cat would overwrite it. The disk has to be
        // inspected inside the script, since the mount can't be seen from the test process; ls -A
        // lists hidden leftovers too.
        const std::string script = "mount -t tmpfs -o " + options +
                                   " tmpfs \"$1\" || exit 99\n"
                                   "printf old > \"$1/Dome.INC\"\n"
                                   "\"$2\" --output-dir \"$1\"\n"
                                   "status=$?\n"
                                   "ls -A \"$1\" >&2\n"
                                   "cat \"$1/Dome.INC\" >&2\n"
                                   "exit $status\n";
        return RunOnOwnMount(script, disk, because);
    }
};

// A real disk too small: refused before anything is written, with the
// room the dome may take and the room there is.
TEST_F(TinyDiskTest, DiskTooSmallIsToldBeforeAnythingIsWritten) {
    const std::filesystem::path disk = work() / "disk";
    const MountRun run = WriteOnTinyDisk(disk, "size=128k", "the include file's disk must be too small for it");
    // A machine that forbids mounts says nothing about the program, so the test is skipped there.
    // The result may be read only after this check, as otherwise it belongs to the probe or the
    // failed mount.
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.result.status, 1);
    // 128 KiB less the page of the old file.
    const std::uint64_t free = 128 * 1024 - 4096;
    // The bound is computed for the dome that the program was asked for: no options but the
    // folder, hence a default shape and no name. It has to exceed the 131072 - 4096 = 126976 free
    // bytes for the refusal to happen.
    const std::uint64_t bound = DiskSpaceBound(CDomeShape(), "", FaceFormat::Union);
    // After the program's message come the listing, "Dome.INC" alone, and the old content, which
    // has no newline because printf wrote none.
    EXPECT_EQ(run.result.err, "cupolith-cli: Cannot write \"" + (disk / "Dome.INC").string() +
                                  "\": it may take up to " + ByteCountText(bound) + " and its file system has " +
                                  ByteCountText(free) + " free\nDome.INC\nold");
}

// A disk that runs out while the file is made: room for the bytes, but no
// inode left for the new file.
TEST_F(TinyDiskTest, FullDiskOnATinyFileSystemKeepsThePreviousFile) {
    const std::filesystem::path disk = work() / "disk";
    // The root folder of the tmpfs takes one inode and the old Dome.INC the other, so creating a
    // further file fails. The 8 MiB are there to get past the check of free space, which would
    // otherwise answer first with its own message.
    const MountRun run =
        WriteOnTinyDisk(disk, "size=8m,nr_inodes=2", "the disk must have no inode left for the new file");
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.result.status, 1);
    // Here the reason is the system's text for a failed creation, not the comparison of sizes, and
    // the previous file is still the sole entry with its content intact.
    EXPECT_EQ(run.result.err, "cupolith-cli: Cannot write \"" + (disk / "Dome.INC").string() +
                                  "\": No space left on device\nDome.INC\nold");
}

}  // namespace
