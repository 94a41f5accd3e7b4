// Where the presets are found, and that every file of the gallery is a
// dome the window and cupolith-cli take without a word.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "geometry/catalogue.h"
#include "params/dome_file.h"
#include "params/record_check.h"
#include "presets/preset_library.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

// Checks how the preset folder is found from a program's path, how its files are listed and
// matched by name, and that the shipped gallery loads as complete domes. The lookup tests build a
// small installation in a temporary folder and pass its program path in. The gallery tests pass
// the running test program instead, which has no installed presets beside it and so falls back to
// this source folder.
const std::filesystem::path kSourcePresets = CUPOLITH_PRESETS_SOURCE;

// A program installed in PREFIX/bin with its presets in
// PREFIX/share/cupolith/presets.
struct InstalledPrefix {
    // Must stay the first member: the two paths below are built from it, and members are
    // initialised in the order of their declaration.
    TempFolder prefix;
    std::filesystem::path program = prefix / "bin/cupolith-cli";
    std::filesystem::path presets = prefix / "share/cupolith/presets";

    InstalledPrefix() {
        std::filesystem::create_directories(program.parent_path());
        std::filesystem::create_directories(presets);
        WriteFile(program, "");
    }
};

TEST(PresetFolder, IsTheInstalledOneBesideTheProgram) {
    InstalledPrefix installed;
    // Normalised because the expected folder is compared as a path, where a leftover \"..\" would
    // make two spellings of one folder unequal.
    EXPECT_EQ(PresetFolder(installed.program), installed.presets.lexically_normal());
}

TEST(PresetFolder, IsTheSourceTreesForAProgramWithoutOne) {
    TempFolder elsewhere;
    EXPECT_EQ(PresetFolder(elsewhere / "cupolith-cli"), kSourcePresets);
    // An empty program path takes the same fallback and raises no error.
    EXPECT_EQ(PresetFolder({}), kSourcePresets);
}

TEST(PresetFolder, OfTheRunningTestIsTheSourceTrees) {
    EXPECT_EQ(RunningProgram().filename(), "presets_tests");
    EXPECT_EQ(PresetFolder(RunningProgram()), kSourcePresets);
}

TEST(ListPresets, TakesDomeFilesOnlyInNameOrder) {
    InstalledPrefix installed;
    // Written out of name order, with one lower-case extension and one name that merely contains
    // .DOM. The files hold just an x, so listing goes by name and not by content.
    for (const char* file : {"Zebra.DOM", "Apple.dom", "Moon.DOM", "notes.txt", "Moon.DOM.bak"})
        WriteFile(installed.presets / file, "x\n");
    // A folder whose name fits the pattern, which the listing has to pass over.
    std::filesystem::create_directory(installed.presets / "Folder.DOM");
    std::vector<std::string> names;
    for (const Preset& preset : ListPresets(installed.program)) {
        names.push_back(preset.name);
        EXPECT_EQ(preset.path.parent_path(), installed.presets.lexically_normal());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Apple", "Moon", "Zebra"}));
}

TEST(FindPreset, MatchesTheNameInAnyLetterCase) {
    InstalledPrefix installed;
    WriteFile(installed.presets / "TwistedTower.DOM", "x\n");
    for (const char* asked : {"TwistedTower", "twistedtower", "TWISTEDTOWER"}) {
        const std::optional<Preset> found = FindPreset(asked, installed.program);
        ASSERT_TRUE(found) << asked;
        EXPECT_EQ(found->name, "TwistedTower");
    }
    // A beginning of the name, the name with its extension, nothing at all and a longer name:
    // letter case may differ, but the whole name has to match.
    for (const char* asked : {"Twisted", "TwistedTower.DOM", "", "TwistedTowers"})
        EXPECT_FALSE(FindPreset(asked, installed.program)) << asked;
}

// The gallery that comes with the program.
TEST(Gallery, HoldsTheStylesItShows) {
    std::set<std::string> names;
    for (const Preset& preset : ListPresets(RunningProgram())) names.insert(preset.name);
    EXPECT_GE(names.size(), 12u);
    for (const char* style :
         {"Onion", "Persian", "Chinese", "Mongol", "Thai", "Moscow", "Star", "TwistedTower", "Templar", "Windows"})
        EXPECT_TRUE(names.contains(style)) << style;
}

TEST(Gallery, EveryPresetIsACompleteDomeInRangeNamedAsItsFile) {
    for (const Preset& preset : ListPresets(RunningProgram())) {
        SCOPED_TRACE(preset.name);
        CDomeShape shape;
        const DomeFileContents contents = LoadDomeFile(preset.path, shape);
        EXPECT_TRUE(contents.Complete());
        EXPECT_EQ(contents.name, preset.name);
        EXPECT_EQ(FirstOutOfRange(shape), std::nullopt);
        EXPECT_TRUE(CatalogueLabel(Catalogue::Base, shape.m_BaseIndex));
        EXPECT_TRUE(CatalogueLabel(Catalogue::Slope, shape.m_SlopeIndex));
        EXPECT_TRUE(CatalogueLabel(Catalogue::Window, shape.m_WindowIndex));
        // A dome with both switched off has nothing to render.
        EXPECT_TRUE(shape.m_Face || shape.m_Wire);
        // The totals are stored beside the counts they follow from, so a file can contradict
        // itself. With 8 main and 2 secondary meridians the total has to be 8 * 3 = 24.
        EXPECT_EQ(shape.m_Meridian, shape.m_MainMeridian * (shape.m_SecondaryMeridian + 1));
        EXPECT_EQ(shape.m_Parallel, shape.m_MainParallel * (shape.m_SecondaryParallel + 1));
    }
}

}  // namespace
