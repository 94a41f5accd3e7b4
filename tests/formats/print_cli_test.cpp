// cupolith-cli's print formats: --format stl and 3mf, --thickness and
// --size-mm from the field table, the folded wall told on stderr, and the
// parameter file's bytes untouched by the two print fields.
#include <gtest/gtest.h>

#include "cli_run.h"
#include "format_test_support.h"
#include "tests/support/solid_check.h"

using namespace cupolith;

namespace {

// Starts from -INFINITY, so a file with no triangles fails the height checks instead of giving a
// plausible 0.
float Top(const StlFile& file) {
    float top = -INFINITY;
    for (const StlTriangle& t : file.triangles)
        for (const StlPoint& p : t) top = std::max(top, p[2]);
    return top;
}

TEST(PrintCli, StlAnd3mfWithTheWallAndSizeAsked) {
    TempFolder folder;
    // --no-wire leaves the lattice out, so the mesh is the wall alone and its volume can be held
    // to a formula.
    const CliRun stl = RunCli(folder, {"--format", "stl", "--no-wire", "--thickness", "0.05", "--size-mm", "50"});
    ASSERT_EQ(stl.status, 0) << stl.err;
    EXPECT_EQ(stl.out, std::filesystem::absolute(folder / "Dome.stl").string() + "\n");
    EXPECT_EQ(stl.err, "");
    const StlFile file = ReadStl(folder / "Dome.stl");
    EXPECT_FLOAT_EQ(Top(file), 50.0f);
    const ClosedCheck check = CheckClosed(file.triangles);
    EXPECT_TRUE(check.Closed());
    // Half a spherical shell: size 50 is the outer radius, and thickness 0.05 is a share of it, so
    // the inner radius is 0.95 * 50 = 47.5. That gives 2/3 * pi * (1 - 0.857375) * 125000, about
    // 37339 cubic mm. Flat facets only approximate the curved skins, hence a ratio within 1% and
    // not equality.
    const double wall = 2.0 / 3.0 * M_PI * (1 - 0.95 * 0.95 * 0.95) * 50 * 50 * 50;
    EXPECT_NEAR(check.volume / wall, 1.0, 0.01);

    const CliRun package = RunCli(folder, {"--format", "3mf"});
    ASSERT_EQ(package.status, 0) << package.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "Dome.3mf"));
}

TEST(PrintCli, OutOfRangeIsRefusedAndNothingWritten) {
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--thickness", "0"}, {"--thickness", "2"}, {"--size-mm", "0.5"}, {"--size-mm", "x"}}) {
        // A new folder for each pair, so the check for no entries speaks of this run alone.
        TempFolder folder;
        std::vector<std::string> options = {"--format", "stl"};
        options.insert(options.end(), bad.begin(), bad.end());
        const CliRun run = RunCli(folder, options);
        EXPECT_EQ(run.status, 2) << bad[0] << " " << bad[1];
        EXPECT_NE(run.err.find(bad[0]), std::string::npos) << run.err;
        EXPECT_TRUE(folder.Entries().empty()) << bad[0] << " " << bad[1];
    }
}

TEST(PrintCli, AFoldedWallIsToldWithItsCount) {
    TempFolder folder;
    // No --thickness is given, so the 0.02 in the message is the default the help lists. A fold
    // warns without failing the run: the status stays 0.
    const CliRun run = RunCli(folder, {"--format", "stl", "--no-wire", "--base", "EpiCycloide"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("cupolith-cli: warning: the wall 0.02 thick folds over itself at "), std::string::npos)
        << run.err;
}

TEST(PrintCli, HelpListsTheTwoOptionsWithTheirDefaults) {
    TempFolder folder;
    const CliRun help = RunCli(folder, {"--help"});
    EXPECT_NE(help.out.find("--thickness"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--size-mm"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("(default 0.02)"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("(default 100)"), std::string::npos) << help.out;
}

// The two print fields are not in the .DOM block: a file saved with other
// values has the same bytes.
TEST(PrintCli, TheParameterFileKeepsItsBytes) {
    TempFolder folder;
    ASSERT_EQ(RunCli(folder, {"--no-include", "--save", "plain.DOM"}).status, 0);
    ASSERT_EQ(RunCli(folder, {"--no-include", "--thickness", "0.1", "--size-mm", "250", "--save", "print.DOM"}).status,
              0);
    EXPECT_EQ(ReadWhole(folder / "print.DOM"), ReadWhole(folder / "plain.DOM"));
    // The foot is held to the same rule: turning it on must not change a byte against the same
    // plain.DOM.
    ASSERT_EQ(RunCli(folder, {"--no-include", "--foot", "--save", "foot.DOM"}).status, 0);
    EXPECT_EQ(ReadWhole(folder / "foot.DOM"), ReadWhole(folder / "plain.DOM"));
}

TEST(PrintCli, HelpListsTheFootForThePrintFormats) {
    TempFolder folder;
    const CliRun help = RunCli(folder, {"--help"});
    // The blanks round each name match the option's own entry, not a mention such as (--foot)
    // inside other text.
    for (const char* option : {"  --foot ", "  --no-foot "}) {
        const std::size_t at = help.out.find(option);
        // Stops here when the option is absent, because substr from npos would throw.
        ASSERT_NE(at, std::string::npos) << help.out;
        // Cuts from the match to the end of its line. On a last line without a newline the count
        // becomes huge, and substr stops at the end of the text.
        const std::string line = help.out.substr(at, help.out.find('\n', at) - at);
        EXPECT_NE(line.find("--format stl and 3mf"), std::string::npos) << line;
    }
    EXPECT_NE(help.out.find("--no-foot                 let the --format stl and 3mf solid stand on its rim as it is "
                            "(the default)"),
              std::string::npos)
        << help.out;
}

// Moscow's rim touches the bed at eight nodes: told so, with the foot
// offered; with the foot it stands on a ring, and nothing is said.
TEST(PrintCli, TheFootIsOfferedAndTakesThePointsWarningAway) {
    TempFolder folder;
    const CliRun points = RunCli(folder, {"--preset", "Moscow", "--format", "stl", "--thickness", "0.01"});
    ASSERT_EQ(points.status, 0) << points.err;
    EXPECT_NE(points.err.find("touches the bed at points only"), std::string::npos) << points.err;
    EXPECT_NE(points.err.find("turn on Foot (--foot) to stand it on a ring"), std::string::npos) << points.err;
    // Differs from the run before only by --foot and replaces its Moscow.stl, so the file read
    // below is the one with the foot.
    const CliRun ring = RunCli(folder, {"--preset", "Moscow", "--format", "stl", "--thickness", "0.01", "--foot"});
    ASSERT_EQ(ring.status, 0) << ring.err;
    EXPECT_EQ(ring.err.find("points only"), std::string::npos) << ring.err;
    const StlFile file = ReadStl(folder / "Moscow.stl");
    EXPECT_TRUE(CheckClosed(file.triangles).Closed());
    // No --size-mm is given, so the default 100 applies; the foot counts within that height and
    // does not add to it.
    EXPECT_FLOAT_EQ(Top(file), 100.0f);
    // --no-foot after it turns it off again.
    const CliRun off = RunCli(folder, {"--preset", "Moscow", "--format", "3mf", "--foot", "--no-foot"});
    // The warning's return is the sign that the foot is off, here for a 3MF file.
    EXPECT_NE(off.err.find("points only"), std::string::npos) << off.err;
}

// The lattice alone has no wall to carry down: refused before anything is
// written, for the print formats only.
TEST(PrintCli, TheFootWithoutTheFaceIsRefused) {
    for (const char* format : {"stl", "3mf"}) {
        TempFolder folder;
        const CliRun run = RunCli(folder, {"--format", format, "--no-face", "--foot"});
        EXPECT_EQ(run.status, 2) << format;
        EXPECT_NE(run.err.find("Foot carries the solid's rim down to the bed and needs Face"), std::string::npos)
            << run.err;
        EXPECT_TRUE(folder.Entries().empty()) << format;
    }
    TempFolder folder;
    // The same two options succeed with obj, so the refusal depends on the format as well as on
    // the pair.
    EXPECT_EQ(RunCli(folder, {"--format", "obj", "--no-face", "--foot"}).status, 0);
}

}  // namespace
