// cupolith-cli and the gallery: --list-presets, --preset, and the files
// themselves, which make_presets.sh writes with the same program.
#include <gtest/gtest.h>

#include "presets/preset_library.h"
#include "tests/presets/preset_sources.h"
#include "tests/support/child_process.h"

using namespace cupolith;

namespace {

// Runs the command-line program as a child process and checks its exit status, its output and the
// files it leaves. Each test gets its own pair of folders: the program works in one, and the other
// goes to RunProcess separately, so the first can be compared entry by entry or expected to be
// empty. The expected names come from ListPresets, given the same program path, and the expected
// bytes from the source tree.
const std::string kCli = CUPOLITH_CLI_PATH;

class PresetCli : public ::testing::Test {
protected:
    ProcessResult Run(std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), kCli);
        return RunProcess(arguments, m_folder.path(), m_logs.path());
    }
    TempFolder m_folder;
    TempFolder m_logs;
};

TEST_F(PresetCli, ListsTheGalleryOneNameALine) {
    const ProcessResult result = Run({"--list-presets"});
    EXPECT_EQ(result.status, 0);
    std::string expected;
    for (const Preset& preset : ListPresets(kCli)) expected += preset.name + "\n";
    EXPECT_EQ(result.out, expected);
    EXPECT_EQ(result.err, "");
}

TEST_F(PresetCli, PresetWritesWhatLoadingItsFileWrites) {
    const std::filesystem::path file = kSourcePresets / "Onion.DOM";
    // The lower-case name must still find Onion.DOM, and --sides must act on top of the preset
    // just as it does after --load.
    ASSERT_EQ(Run({"--preset", "onion", "--sides", "9", "--save", "ByName.DOM"}).status, 0);
    const std::string byName = ReadFile(m_folder / "Onion.INC");
    // Both runs write Onion.INC, so the first text is kept before the second run replaces it; two
    // empty texts would compare equal, hence this check.
    ASSERT_FALSE(byName.empty());
    ASSERT_EQ(Run({"--load", file.string(), "--sides", "9", "--save", "ByFile.DOM"}).status, 0);
    EXPECT_EQ(ReadFile(m_folder / "Onion.INC"), byName);
    EXPECT_EQ(ReadFile(m_folder / "ByFile.DOM"), ReadFile(m_folder / "ByName.DOM"));
}

TEST_F(PresetCli, RefusesUnknownNamesAndASecondStart) {
    struct Case {
        std::vector<std::string> arguments;
        std::string message;
    };
    const std::string file = (kSourcePresets / "Star.DOM").string();
    const Case cases[] = {
        {{"--preset", "Nowhere"}, "--preset accepts a preset name that --list-presets shows, not \"Nowhere\""},
        {{"--preset"}, "--preset needs a value: a preset name that --list-presets shows"},
        {{"--preset", "Star", "--load", file}, "--preset and --load both give the starting values"},
        {{"--load", file, "--preset", "Star"}, "--preset and --load both give the starting values"},
    };
    for (const Case& c : cases) {
        const ProcessResult result = Run(c.arguments);
        EXPECT_EQ(result.status, 2) << c.message;
        EXPECT_NE(result.err.find(c.message), std::string::npos) << result.err;
        // The cases share one folder, so a file left by one refusal fails the later cases too.
        EXPECT_TRUE(m_folder.Entries().empty());
    }
}

// The files in the tree are the recipes of make_presets.sh, made by the
// program as it is now: a change that alters them shows here.
TEST_F(PresetCli, FilesAreWhatTheirRecipesWrite) {
    const std::string script = (kSourcePresets / "make_presets.sh").string();
    ASSERT_EQ(RunProcess({"bash", script, kCli, m_folder.path().string()}, m_folder.path(), m_logs.path()).status, 0);
    std::vector<std::string> made = m_folder.Entries();
    std::vector<std::string> shipped;
    for (const Preset& preset : ListPresets(kCli)) shipped.push_back(preset.path.filename().string());
    // Order counts here: a missing, extra or differently sorted name fails, yet the byte
    // comparison below still runs.
    EXPECT_EQ(made, shipped);
    for (const std::string& name : made) EXPECT_EQ(ReadFile(m_folder / name), ReadFile(kSourcePresets / name)) << name;
}

}  // namespace
