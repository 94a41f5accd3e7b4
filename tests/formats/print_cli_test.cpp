// cupolith-cli's print formats: --format stl and 3mf, --thickness and
// --size-mm from the field table, the folded wall told on stderr, and the
// parameter file's bytes untouched by the two print fields.
#include <gtest/gtest.h>

#include "cli_run.h"
#include "format_test_support.h"
#include "tests/support/solid_check.h"

using namespace cupolith;

namespace {

float Top(const StlFile& file) {
    float top = -INFINITY;
    for (const StlTriangle& t : file.triangles)
        for (const StlPoint& p : t) top = std::max(top, p[2]);
    return top;
}

TEST(PrintCli, StlAnd3mfWithTheWallAndSizeAsked) {
    TempFolder folder;
    const CliRun stl = RunCli(folder, {"--format", "stl", "--no-wire", "--thickness", "0.05", "--size-mm", "50"});
    ASSERT_EQ(stl.status, 0) << stl.err;
    EXPECT_EQ(stl.out, std::filesystem::absolute(folder / "Dome.stl").string() + "\n");
    EXPECT_EQ(stl.err, "");
    const StlFile file = ReadStl(folder / "Dome.stl");
    EXPECT_FLOAT_EQ(Top(file), 50.0f);
    const ClosedCheck check = CheckClosed(file.triangles);
    EXPECT_TRUE(check.Closed());
    const double wall = 2.0 / 3.0 * M_PI * (1 - 0.95 * 0.95 * 0.95) * 50 * 50 * 50;
    EXPECT_NEAR(check.volume / wall, 1.0, 0.01);

    const CliRun package = RunCli(folder, {"--format", "3mf"});
    ASSERT_EQ(package.status, 0) << package.err;
    EXPECT_TRUE(std::filesystem::exists(folder / "Dome.3mf"));
}

TEST(PrintCli, OutOfRangeIsRefusedAndNothingWritten) {
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"--thickness", "0"}, {"--thickness", "2"}, {"--size-mm", "0.5"}, {"--size-mm", "x"}}) {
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
}

}  // namespace
