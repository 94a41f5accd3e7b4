// cupolith-cli --format: the default stays the union, mesh2 goes into
// NAME.INC, obj into NAME.obj, and anything else is refused.
#include <gtest/gtest.h>

#include "format_test_support.h"
#include "process_pool.h"

using namespace cupolith;

namespace {

// Runs the command line program as a real process in a temporary folder and checks its exit
// status, its two output streams and the files it leaves. Each test goes through RunCli, which
// puts the program's path before the options and hands back status and texts. The written files
// are then read with the shared mesh2 and OBJ readers. The expected counts rest on the program's
// default grid of 100 x 40 cells.
const std::string kCli = CUPOLITH_CLI_PATH;

struct CliRun {
    int status;
    std::string out;
    std::string err;
};

CliRun RunCli(const TempFolder& folder, std::vector<std::string> options) {
    std::filesystem::create_directories(folder / "logs");
    options.insert(options.begin(), kCli);
    const ProcessResult result = RunProcess(options, folder.path(), folder / "logs");
    // The logs lie inside the test's folder; they must go before a test compares Entries() with
    // the files the program wrote.
    std::filesystem::remove_all(folder / "logs");
    return {result.status, result.out, result.err};
}

TEST(CliFormat, DefaultIsTheUnionByteForByte) {
    // Both runs write Dome.INC, so each has its own folder.
    TempFolder plain, named;
    ASSERT_EQ(RunCli(plain, {}).status, 0);
    ASSERT_EQ(RunCli(named, {"--format", "inc"}).status, 0);
    EXPECT_TRUE(SameText(ReadWhole(named / "Dome.INC"), ReadWhole(plain / "Dome.INC")));
    // Two equal files could both be in the wrong format; this pins the union itself.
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
    // The mesh2 keeps a vertex for every grid node, the seam column and the apex row included: 100
    // + 1 columns by 40 + 1 rows.
    EXPECT_EQ(mesh.vertices.count, 101u * 41u);
    EXPECT_EQ(mesh.normals.count, 101u * 41u);
    EXPECT_EQ(mesh.uv.count, 101u * 41u);
    // 100 x 40 cells of two triangles are 8000; one triangle in each of the 100 cells at the apex
    // has no area and is not written.
    EXPECT_EQ(mesh.faces.count, 8000u - 100u);
}

TEST(CliFormat, ObjGoesIntoItsOwnFile) {
    TempFolder folder;
    const CliRun run = RunCli(folder, {"--format=obj", "--output-dir", "."});
    ASSERT_EQ(run.status, 0) << run.err;
    // The "." given as output folder stays in the printed path, so the expected path is built with
    // it too.
    EXPECT_EQ(run.out, std::filesystem::absolute(folder / "." / "Dome.obj").string() + "\n");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.obj"});
    const ObjData obj = ReadObj(ReadWhole(folder / "Dome.obj"));
    // The OBJ shares its points: the apex once and the seam column not repeated. Texture
    // coordinates differ across the seam, so they still need all 101 x 41 nodes.
    EXPECT_EQ(obj.v.size(), 1u + 100u * 40u);
    EXPECT_EQ(obj.vt.size(), 101u * 41u);
    EXPECT_EQ(obj.f.size(), 8000u - 100u);
    EXPECT_EQ(obj.objects, (std::vector<std::string>{"Dome_Face", "Dome_Wire"}));
}

TEST(CliFormat, LeftOutElementsAreTold) {
    TempFolder folder;
    const CliRun run = RunCli(folder, {"--format", "obj", "--base", "Napperon", "--parameter", "-1", "--no-wire"});
    // Leaving out every element is reported on the error stream but is not a failure: the status
    // stays 0.
    ASSERT_EQ(run.status, 0) << run.err;
    // With the wire off, the total is just the faces: 100 x 40 x 2 = 8000.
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
        // One file exists even though it holds no geometry.
        EXPECT_EQ(folder.Entries().size(), 1u) << format;
    }
    TempFolder folder;
    ASSERT_EQ(RunCli(folder, {"--window", "3", "--per-side", "0", "--smooth", "--format", "obj"}).status, 0);
    const ObjData obj = ReadObj(ReadWhole(folder / "Dome.obj"));
    EXPECT_TRUE(obj.v.empty());
    EXPECT_TRUE(obj.f.empty());
    EXPECT_TRUE(obj.l.empty());
}

TEST(CliFormat, AnyOtherFormatIsRefusedAndNothingWritten) {
    // Near misses: the wrong case, an empty value, and a mere beginning of "mesh2".
    for (const std::string bad : {"INC", "STL", "", "mesh"}) {
        TempFolder folder;
        const CliRun run = RunCli(folder, {"--format", bad});
        EXPECT_EQ(run.status, 2) << bad;
        // The whole error text is compared, so a new format changes this line and the help check
        // below.
        EXPECT_EQ(run.err, "cupolith-cli: --format accepts inc, mesh2, obj, gltf, stl or 3mf, not \"" + bad + "\"\n");
        EXPECT_TRUE(folder.Entries().empty()) << bad;
    }
    TempFolder folder;
    const CliRun help = RunCli(folder, {"--help"});
    EXPECT_NE(help.out.find("--format inc|mesh2|obj|gltf|stl|3mf"), std::string::npos) << help.out;
}

}  // namespace
