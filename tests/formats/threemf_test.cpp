// The 3MF package as real readers see it: unzip and Python's zipfile check
// the ZIP, ElementTree and xmllint parse its parts, and the model's objects
// and counts are the dome's, its vertices exactly the floats of the STL
// file. The same bytes for every thread count; a real tiny tmpfs filled up
// mid-write, and a failing write of the triangles ahead, keep the old file.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/dome_writer.h"
#include "formats/held_numbers.h"
#include "formats/print_writer.h"
#include "formats/size_bound.h"
#include "geometry/dome_shape.h"
#include "io/file_error.h"
#include "io/io_seams.h"
#include "io/memory_sink.h"
#include "mesh/grid_plan.h"
#include "tests/support/child_process.h"
#include "tests/support/full_disk.h"
#include "tests/support/include_test_support.h"
#include "tests/support/own_mount.h"
#include "tests/support/print_shapes.h"
#include "tests/support/solid_check.h"
#include "text/ordered_sink.h"

using namespace cupolith;

namespace {

PrintReport Write(CDomeShape& shape, const TempFolder& folder, FaceFormat format, unsigned threads = 0) {
    WriteOptions options;
    options.folder = folder.path();
    options.threads = threads;
    return WriteDome(shape, "", options, format);
}

class ThreeMfCase : public ::testing::TestWithParam<PrintCase> {};

TEST_P(ThreeMfCase, SameBytesForEveryThreadCountAndFileSystem) {
    CDomeShape shape = MakePrintShape(GetParam());
    TempFolder folder;
    const PrintReport alone = Write(shape, folder, FaceFormat::ThreeMf, 1);
    const std::string bytes = ReadFile(alone.path);
    if (std::string(GetParam().what) == "nodes not finite") {
        EXPECT_GT(alone.leftOut, 0u);
    }
    for (unsigned threads : {2u, 3u, 8u, 0u}) {
        SCOPED_TRACE(threads);
        // With 3 threads, as where files have no holes: the triangles wait
        // in a scratch file instead of further on in the package.
        IoSeams seams;
        seams.noHoles = threads == 3;
        const ScopedIoSeams noHoles(seams);
        const PrintReport report = Write(shape, folder, FaceFormat::ThreeMf, threads);
        EXPECT_TRUE(ReadFile(report.path) == bytes);
        EXPECT_EQ(report.elements, alone.elements);
        EXPECT_EQ(report.leftOut, alone.leftOut);
        EXPECT_EQ(report.folded, alone.folded);
        EXPECT_EQ(report.innerFaces, alone.innerFaces);
    }
}

// What Python sees: the parts, the relationship to the model, and each
// object's counts, its indices all within its vertices.
constexpr const char* kPythonReader = R"(
import sys, zipfile, xml.etree.ElementTree as ET
ns = "{http://schemas.microsoft.com/3dmanufacturing/core/2015/02}"
with zipfile.ZipFile(sys.argv[1]) as z:
    print("bad", z.testzip())
    print("parts", " ".join(z.namelist()))
    types = ET.fromstring(z.read("[Content_Types].xml"))
    for d in types: print("type", d.get("Extension"), d.get("ContentType"))
    for r in ET.fromstring(z.read("_rels/.rels")): print("rel", r.get("Target"), r.get("Type"))
    model = ET.fromstring(z.read("3D/3dmodel.model"))
    print("model", model.tag, model.get("unit"))
    for o in model.iter(ns + "object"):
        v = o.findall(ns + "mesh/" + ns + "vertices/" + ns + "vertex")
        t = o.findall(ns + "mesh/" + ns + "triangles/" + ns + "triangle")
        top = max((int(x.get(k)) for x in t for k in ("v1", "v2", "v3")), default=-1)
        print("object", o.get("id"), o.get("name"), o.get("type"), len(v), len(t), top < len(v))
    for i in model.iter(ns + "item"): print("item", i.get("objectid"))
)";

// The counts the writer's job gives, from a count of its own by the 3MF's
// numbers.
struct Counts {
    MeshTally face, wire;
};
Counts CountsOf(const CDomeShape& shape) {
    PrintJob job(shape, PlanGrids(shape), PrintSettings{}, 1, FitsThreeMf);
    MemorySink scratch;
    OrderedSink sink(scratch, {}, 0);
    job.Count(sink);
    return {job.face() ? job.faceTally() : MeshTally{}, job.wire() ? job.wireTally() : MeshTally{}};
}

TEST_P(ThreeMfCase, ReadersSeeTheDomesObjectsAndCounts) {
    CDomeShape shape = MakePrintShape(GetParam());
    TempFolder folder;
    const PrintReport report = Write(shape, folder, FaceFormat::ThreeMf);
    const Counts counts = CountsOf(shape);

    const ProcessResult tested = RunCommand("unzip -tq " + ShellQuoted(report.path) + " 2>&1");
    EXPECT_EQ(tested.status, 0) << tested.out;
    for (const char* part : {"3D/3dmodel.model", "[[]Content_Types].xml", "_rels/.rels"}) {
        const ProcessResult lint =
            RunCommand("unzip -p " + ShellQuoted(report.path) + " '" + part + "' | xmllint --noout - 2>&1; echo $?");
        EXPECT_EQ(lint.out, "0\n") << part;
    }

    WriteFile(folder / "read.py", kPythonReader);
    const ProcessResult read =
        RunCommand("python3 " + ShellQuoted(folder / "read.py") + " " + ShellQuoted(report.path) + " 2>&1");
    ASSERT_EQ(read.status, 0) << read.out;
    std::string expected =
        "bad None\n"
        "parts [Content_Types].xml _rels/.rels 3D/3dmodel.model\n"
        "type rels application/vnd.openxmlformats-package.relationships+xml\n"
        "type model application/vnd.ms-package.3dmanufacturing-3dmodel+xml\n"
        "rel /3D/3dmodel.model http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\n"
        "model {http://schemas.microsoft.com/3dmanufacturing/core/2015/02}model millimeter\n";
    // The solid and the lattice as one mesh, the one build item.
    const bool face = counts.face.triangles > 0, wire = counts.wire.triangles > 0;
    std::string items;
    if (face || wire) {
        const std::string name = face && wire ? "Dome" : face ? "Dome_Face" : "Dome_Wire";
        expected += "object 1 " + name + " model " +
                    std::to_string((face ? counts.face.vertices : 0) + (wire ? counts.wire.vertices : 0)) + " " +
                    std::to_string(counts.face.triangles + counts.wire.triangles) + " True\n";
        items = "item 1\n";
    }
    EXPECT_EQ(read.out, expected + items);
    EXPECT_EQ(report.elements, counts.face.triangles + counts.wire.triangles);
}

INSTANTIATE_TEST_SUITE_P(Shapes, ThreeMfCase, ::testing::ValuesIn(PrintCases()),
                         [](const auto& info) { return TestNameOf(info.param); });

// The numbers of `<vertex x="..." .../>` and `<triangle v1="..." .../>`
// lines, in order.
template <typename Number>
std::vector<Number> NumbersOf(const std::string& text, const std::string& element) {
    std::vector<Number> numbers;
    const std::regex line("<" + element + " [a-z0-9]+=\"([^\"]*)\" [a-z0-9]+=\"([^\"]*)\" [a-z0-9]+=\"([^\"]*)\"/>");
    for (std::sregex_iterator m(text.begin(), text.end(), line), end; m != end; ++m)
        for (int k = 1; k <= 3; ++k) {
            const std::string field = (*m)[k];
            Number value{};
            const auto result = std::from_chars(field.data(), field.data() + field.size(), value);
            EXPECT_TRUE(result.ec == std::errc() && result.ptr == field.data() + field.size()) << field;
            numbers.push_back(value);
        }
    return numbers;
}

// The model's vertices are the floats the STL file has, to the last bit:
// each the shortest text that reads back as that float.
TEST(ThreeMf, VerticesAreTheStlFilesFloatsExactly) {
    CDomeShape shape;
    shape.m_Wire = 0;
    shape.m_Twist = 30;
    shape.SelectFunctions();
    TempFolder folder;
    const StlFile stl = ReadStl(Write(shape, folder, FaceFormat::Stl).path);
    const PrintReport package = Write(shape, folder, FaceFormat::ThreeMf);
    const ProcessResult model = RunCommand("unzip -p " + ShellQuoted(package.path) + " 3D/3dmodel.model");
    ASSERT_EQ(model.status, 0);
    const std::vector<float> xyz = NumbersOf<float>(model.out, "vertex");
    const std::vector<std::uint32_t> corners = NumbersOf<std::uint32_t>(model.out, "triangle");
    ASSERT_EQ(corners.size(), 3 * stl.triangles.size());
    std::size_t same = 0;
    for (std::size_t t = 0; t < stl.triangles.size(); ++t)
        for (int k = 0; k < 3; ++k) {
            const std::size_t v = corners[3 * t + k];
            ASSERT_LT(3 * v + 2, xyz.size());
            const StlPoint& p = stl.triangles[t][k];
            if (xyz[3 * v] == p[0] && xyz[3 * v + 1] == p[1] && xyz[3 * v + 2] == p[2]) ++same;
        }
    EXPECT_EQ(same, 3 * stl.triangles.size());
}

// The triangles, written ahead of their place while the package's head is
// still buffered, fail as a full disk would: the old file stays, and
// nothing is left beside it.
TEST(ThreeMfFailure, AFailingWriteAheadKeepsTheOldFile) {
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        TempFolder folder;
        WriteFile(folder / "Dome.3mf", "old");
        CDomeShape shape;
        const ScopedIoSeams full(FullDiskAfter(1000));
        EXPECT_THROW(Write(shape, folder, FaceFormat::ThreeMf, threads), FileError);
        EXPECT_EQ(ReadFile(folder / "Dome.3mf"), "old");
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.3mf"});
    }
}

// Fills the file system `file` is on, as another program would.
void FillUp(const std::filesystem::path& file) {
    FILE* out = std::fopen(file.c_str(), "wb");
    if (!out) return;
    static const std::vector<char> block(1 << 16, 'f');
    while (std::fwrite(block.data(), 1, block.size(), out) == block.size() && std::fflush(out) == 0) {}
    std::fclose(out);
}

// In a child with a mount namespace of its own: a tmpfs with room for the
// package, an old Dome.3mf on it, and the disk filled by another file at
// the progress call `fillAt`. The child's exit status says what it saw.
enum TinyDiskOutcome { kKeptOldFile = 0, kWrote, kOtherError, kOldFileChanged, kLeftovers, kCannotMount = 99 };

int WriteOnTinyDisk(const std::filesystem::path& disk, const CDomeShape& dome, int fillAt, unsigned threads) {
    const std::uint64_t room = DiskSpaceBound(dome, "", FaceFormat::ThreeMf) + (1 << 20);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const std::string options = "size=" + std::to_string(room);
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, options.c_str()) != 0)
            ::_exit(kCannotMount);
        int outcome = kKeptOldFile;
        try {
            WriteFile(disk / "Dome.3mf", "old");
            CDomeShape shape = dome;
            WriteOptions write;
            write.folder = disk;
            write.threads = threads;
            int calls = 0;
            write.progress = [&](std::uint64_t, std::uint64_t) {
                if (++calls == fillAt) FillUp(disk / "filler");
                return true;
            };
            WriteDome(shape, "", write, FaceFormat::ThreeMf);
            outcome = kWrote;
        } catch (const FileError& error) {
            if (error.reason() != "No space left on device") outcome = kOtherError;
        } catch (...) {
            outcome = kOtherError;
        }
        if (outcome == kKeptOldFile && ReadFile(disk / "Dome.3mf") != "old") outcome = kOldFileChanged;
        std::vector<std::string> entries;
        for (const auto& entry : std::filesystem::directory_iterator(disk))
            entries.push_back(entry.path().filename().string());
        std::sort(entries.begin(), entries.end());
        if (outcome == kKeptOldFile && entries != std::vector<std::string>{"Dome.3mf", "filler"}) outcome = kLeftovers;
        ::_exit(outcome);
    }
    return WaitForProcess(child);
}

TEST(ThreeMfDisk, AFullTinyTmpfsKeepsTheOldFile) {
    CDomeShape shape;
    SetGrid(shape, 8, 40, 0, 60, 0);
    shape.SelectFunctions();
    // The progress is asked every 4096 cells of the four walks (the counts,
    // then the builds, of 19200 cells each): filled before the package
    // begins, in the solid's build, and in the lattice's.
    for (int fillAt : {1, 12, 17}) {
        for (unsigned threads : {1u, 4u}) {
            SCOPED_TRACE(std::to_string(fillAt) + " " + std::to_string(threads));
            TempFolder folder;
            std::filesystem::create_directory(folder / "disk");
            const int outcome = WriteOnTinyDisk(folder / "disk", shape, fillAt, threads);
            if (outcome == kCannotMount)
                GTEST_SKIP() << NeedsOwnMount("the disk must fill up while the package is written")
                             << "; no tmpfs could be mounted here";
            EXPECT_EQ(outcome, kKeptOldFile);
        }
    }
}

}  // namespace
