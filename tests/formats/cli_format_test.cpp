// cupolith-cli --format: the default stays the union, mesh2 goes into
// NAME.INC, obj into NAME.obj, every format of the table is offered and
// written, and anything else is refused.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>

#include "cli_run.h"
#include "format_test_support.h"

using namespace cupolith;

namespace {

TEST(CliFormat, DefaultIsTheUnionByteForByte) {
    // Two folders, since both runs write a Dome.INC. The last check pins the union itself:
    // comparing the files alone would also pass if both had turned into another format.
    TempFolder plain, named;
    ASSERT_EQ(RunCli(plain, {}).status, 0);
    ASSERT_EQ(RunCli(named, {"--format", "inc"}).status, 0);
    EXPECT_TRUE(SameText(ReadWhole(named / "Dome.INC"), ReadWhole(plain / "Dome.INC")));
    EXPECT_NE(ReadWhole(plain / "Dome.INC").find("#declare Dome_Face = union {\n"), std::string::npos);
}

TEST(CliFormat, Mesh2GoesIntoTheIncludeFile) {
    TempFolder folder;
    const CliRun run = RunCli(folder, {"--format", "mesh2", "--name", "my dome", "--smooth"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, (std::filesystem::absolute(folder / "my_dome.INC")).string() + "\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"my_dome.INC"});
    const Mesh2Block mesh = ReadMesh2(ReadWhole(folder / "my_dome.INC"));
    ASSERT_TRUE(mesh.found);
    // The default grid is 100 x 40 cells, so it has 101 x 41 = 4141 nodes, each with its own
    // normal and texture point. Two triangles a cell make 8000, less the 100 without area where
    // the dome closes at its top, which leaves 7900.
    EXPECT_EQ(mesh.vertices.count, 101u * 41u);
    EXPECT_EQ(mesh.normals.count, 101u * 41u);
    EXPECT_EQ(mesh.uv.count, 101u * 41u);
    EXPECT_EQ(mesh.faces.count, 8000u - 100u);
}

TEST(CliFormat, ObjGoesIntoItsOwnFile) {
    TempFolder folder;
    // The option's other spelling, with an equals sign. The folder "." must stay in the printed
    // path, because the expected path is built with it and the texts are compared exactly.
    const CliRun run = RunCli(folder, {"--format=obj", "--output-dir", "."});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, std::filesystem::absolute(folder / "." / "Dome.obj").string() + "\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.obj"});
    const ObjData obj = ReadObj(ReadWhole(folder / "Dome.obj"));
    // Positions are shared here: one for the top and 100 for each of the 40 rows below it, 4001 in
    // all, with no second copy where the ring closes. The texture points are not shared and keep
    // the whole 101 x 41.
    EXPECT_EQ(obj.v.size(), 1u + 100u * 40u);
    EXPECT_EQ(obj.vt.size(), 101u * 41u);
    EXPECT_EQ(obj.f.size(), 8000u - 100u);
    EXPECT_EQ(obj.objects, (std::vector<std::string>{"Dome_Face", "Dome_Wire"}));
}

// Face and Wire both off: nothing is written, and the message names the
// file of the format asked for.
TEST(CliFormat, NothingToWriteNamesTheFormatsFile) {
    const std::pair<const char*, const char*> kFiles[] = {
        {"inc", "include file"}, {"mesh2", "include file"}, {"obj", "OBJ file"},
        {"gltf", "glTF file"},   {"stl", "STL file"},       {"3mf", "3MF file"},
    };
    for (const auto& [format, file] : kFiles) {
        TempFolder folder;
        const CliRun run = RunCli(folder, {"--no-face", "--no-wire", "--format", format});
        // Nothing to write counts as success: status 0, an empty standard output, and the message
        // on the error stream only.
        EXPECT_EQ(run.status, 0) << format;
        EXPECT_EQ(run.out, "") << format;
        EXPECT_EQ(run.err, std::string("cupolith-cli: Face and Wire are both off: no ") + file + " to write\n");
        EXPECT_TRUE(folder.Entries().empty()) << format;
    }
}

// The count names the format's numbers: the STL file's floats hold less
// than the include file's.
TEST(CliFormat, NodesTooLargeForTheFormatAreTold) {
    TempFolder folder;
    const CliRun run = RunCli(folder, {"--format", "stl", "--base", "6", "--parameter", "1e20", "--no-wire"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("elements whose coordinates are not finite or too large for the STL file's numbers"),
              std::string::npos)
        << run.err;
}

TEST(CliFormat, LeftOutElementsAreTold) {
    TempFolder folder;
    const CliRun run = RunCli(folder, {"--format", "obj", "--base", "Napperon", "--parameter", "-1", "--no-wire"});
    ASSERT_EQ(run.status, 0) << run.err;
    // With the wire off only the faces count: 100 x 40 cells of two triangles each make 8000, and
    // not one is kept.
    EXPECT_NE(run.err.find("left out 8000 of 8000 elements"), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("everything was left out"), std::string::npos) << run.err;
}

// A window that divides by zero everywhere: no node is finite, nothing is
// written in its place, and the file is still one its readers take.
TEST(CliFormat, NothingFiniteWritesAnEmptyFileAndSaysSo) {
    for (const std::string format : {"obj", "mesh2", "gltf"}) {
        TempFolder folder;
        const CliRun run = RunCli(folder, {"--window", "3", "--per-side", "0", "--smooth", "--format", format});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.err.find("everything was left out"), std::string::npos) << format << ": " << run.err;
        EXPECT_EQ(folder.Entries().size(), 1u) << format;
    }
    // The loop's folders are out of scope by now, so the OBJ is written once more to be read back:
    // no positions, no faces and no lines.
    TempFolder folder;
    ASSERT_EQ(RunCli(folder, {"--window", "3", "--per-side", "0", "--smooth", "--format", "obj"}).status, 0);
    const ObjData obj = ReadObj(ReadWhole(folder / "Dome.obj"));
    EXPECT_TRUE(obj.v.empty());
    EXPECT_TRUE(obj.f.empty());
    EXPECT_TRUE(obj.l.empty());
}

// The first line of `text` that begins with `start`, without its end.
std::string LineStarting(const std::string& text, std::string_view start) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with(start)) return line;
    // ADD_FAILURE marks the test as failed but lets it run on, so the caller gets an empty string.
    // The message carries the whole text that was searched.
    ADD_FAILURE() << "no line starts with \"" << start << "\" in\n" << text;
    return {};
}

// The words of "a|b|c".
std::vector<std::string> Alternatives(std::string_view list) {
    std::vector<std::string> words;
    std::istringstream in{std::string(list)};
    // getline gives no word for an empty list and none after a closing bar, while two bars in a
    // row give an empty word.
    for (std::string word; std::getline(in, word, '|');) words.push_back(word);
    return words;
}

// Each format of the table wherever the command line lists formats: the
// --help line and its words, the manual page, the bash completion, and the
// file --format NAME writes.
TEST(CliFormat, EveryFormatOfTheTableIsOfferedAndWritesItsFile) {
    TempFolder folder;
    const CliRun help = RunCli(folder, {"--help"});
    const CliRun man = RunCli(folder, {"--man"});
    const CliRun completion = RunCli(folder, {"--bash-completion"});
    ASSERT_EQ(help.status, 0);
    ASSERT_EQ(man.status, 0);
    ASSERT_EQ(completion.status, 0);
    const std::string helpLine = LineStarting(help.out, "  --format ");
    // The start searched for is 11 characters long, so the list runs from there to the next space:
    // "  --format a|b text" gives "a|b".
    const std::vector<std::string> helpChoice = Alternatives(helpLine.substr(11, helpLine.find(' ', 11) - 11));
    const std::string manLine = LineStarting(man.out, "\\fB\\-\\-format\\fR \\fI");
    const std::string completionLine = LineStarting(completion.out, "        --format) _cupolith_cli_words $'");
    // Equal counts, together with each name being found below, mean that the help lists no word
    // the table lacks.
    EXPECT_EQ(helpChoice.size(), FaceFormats().size()) << helpLine;
    for (const FaceFormatEntry& entry : FaceFormats()) {
        const std::string name(entry.name);
        SCOPED_TRACE(name);
        EXPECT_NE(std::ranges::find(helpChoice, name), helpChoice.end()) << helpLine;
        EXPECT_NE(helpLine.find(std::string(entry.help)), std::string::npos) << helpLine;
        EXPECT_NE(manLine.find(name), std::string::npos) << manLine;
        // The words sit in a shell $'...' string, each ended by a backslash and an n, as two
        // characters. The first word follows the quote, the others follow the ending before them.
        // Asking for both sides keeps a name from matching inside a longer one.
        EXPECT_TRUE(completionLine.find("$'" + name + "\\n") != std::string::npos ||
                    completionLine.find("\\n" + name + "\\n") != std::string::npos)
            << completionLine;

        TempFolder written;
        const CliRun run = RunCli(written, {"--format", name, "--name", "a dome"});
        ASSERT_EQ(run.status, 0) << run.err;
        const std::string file = "a_dome" + ExtensionOf(entry.format);
        EXPECT_EQ(written.Entries(), std::vector<std::string>{file});
        EXPECT_EQ(run.out, std::filesystem::absolute(written / file).string() + "\n");
    }
}

TEST(CliFormat, AnyOtherFormatIsRefusedAndNothingWritten) {
    // Names are matched exactly: capitals, the empty name and the mere beginning of mesh2 are
    // refused.
    for (const std::string bad : {"INC", "STL", "", "mesh"}) {
        TempFolder folder;
        const CliRun run = RunCli(folder, {"--format", bad});
        EXPECT_EQ(run.status, 2) << bad;
        // The formats are spelled out here and in the help check below, not taken from the table,
        // so a new format changes both texts.
        EXPECT_EQ(run.err, "cupolith-cli: --format accepts inc, mesh2, obj, gltf, stl or 3mf, not \"" + bad + "\"\n");
        EXPECT_TRUE(folder.Entries().empty()) << bad;
    }
    TempFolder folder;
    const CliRun help = RunCli(folder, {"--help"});
    EXPECT_NE(help.out.find("--format inc|mesh2|obj|gltf|stl|3mf"), std::string::npos) << help.out;
}

}  // namespace
