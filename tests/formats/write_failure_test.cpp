// Nothing is lost when writing fails: the previous NAME.INC stays as it was,
// no temporary file is left, and the error names the file and the reason.
// Every failure here is real for root too: permissions play no part.
#include <gtest/gtest.h>

#include <cerrno>
#include <limits>

#include "formats/dome_writer.h"
#include "io/file_error.h"
#include "io/io_seams.h"
#include "mesh/grid_counts.h"
#include "tests/support/failing_sync.h"
#include "tests/support/full_disk.h"
#include "tests/support/include_test_support.h"

using namespace cupolith;

namespace {

// Stands under the target name before each fixture test, so comparing with it tells an untouched
// file from one that was truncated, replaced or removed.
constexpr std::string_view kOldContent = "// the previous dome\n";

// GoogleTest builds a new fixture object for each test, so every test starts with its own folder,
// its own old file and a default shape; changes to `shape` in one test never reach another.
class WriteFailureTest : public ::testing::Test {
protected:
    void SetUp() override { WriteFile(folder / "Dome.INC", kOldContent); }

    // The old file is intact and nothing else is in the folder.
    void ExpectUntouched() {
        EXPECT_EQ(ReadFile(folder / "Dome.INC"), kOldContent);
        // The listing must match exactly, so a test that puts anything else into `folder` has to
        // remove it before calling this, as the full-disk test does with its probe folder.
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
    }

    WriteReport Write(const std::filesystem::path& where) {
        WriteOptions options;
        options.folder = where;
        return WriteIncludeFile(shape, "", options);
    }

    TempFolder folder;
    CDomeShape shape;
};

TEST_F(WriteFailureTest, FolderThroughARegularFileNamesTheFileAndReason) {
    WriteFile(folder / "plain", "not a folder");
    try {
        // A path that goes through a regular file fails with ENOTDIR whoever runs the test, unlike
        // a folder made read-only, which root could still write into.
        Write(folder / "plain" / "sub");
        FAIL() << "no error";
    } catch (const FileError& error) {
        // The error must carry the final target's path, not that of a temporary file or of the
        // folder alone.
        EXPECT_EQ(error.path(), folder / "plain" / "sub" / "Dome.INC");
        EXPECT_EQ(error.reason(), "Not a directory");
        EXPECT_NE(std::string(error.what()).find((folder / "plain" / "sub" / "Dome.INC").string()), std::string::npos);
    }
    EXPECT_EQ(ReadFile(folder / "plain"), "not a folder");
}

TEST_F(WriteFailureTest, MissingFolderIsAFileError) {
    EXPECT_THROW(Write(folder / "missing"), FileError);
    ExpectUntouched();
}

TEST_F(WriteFailureTest, TargetThatIsAFolderKeepsItsContent) {
    std::filesystem::create_directory(folder / "sub");
    std::filesystem::create_directory(folder / "sub" / "Dome.INC");
    // The folder in the target's place is not empty, so a writer that cleared it away to make room
    // would be caught by the missing `inside`.
    WriteFile(folder / "sub" / "Dome.INC" / "inside", "x");
    EXPECT_THROW(Write(folder / "sub"), FileError);
    EXPECT_EQ(ReadFile(folder / "sub" / "Dome.INC" / "inside"), "x");
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(folder / "sub"))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"Dome.INC"});
}

TEST_F(WriteFailureTest, NameTheFileSystemRefusesIsAFileError) {
    try {
        // Common Linux file systems allow 255 bytes in a name; 300 are too many even before an
        // extension is added.
        WriteIncludeFile(shape, std::string(300, 'n'), {folder.path(), {}});
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), "File name too long");
    }
    ExpectUntouched();
}

// A full disk at several moments: inside the first buffer, at a buffer's
// edge, in the middle and on the very last byte.
TEST_F(WriteFailureTest, FullDiskKeepsTheOldFileAndLeavesNoTemporary) {
    std::filesystem::create_directory(folder / "probe");
    // A successful write of the same shape measures the exact size the budgets below rest on. It
    // goes into a folder of its own, removed afterwards, so that the old Dome.INC stays and
    // `ExpectUntouched` finds nothing extra.
    const std::size_t size = ReadFile(Write(folder / "probe").path).size();
    std::filesystem::remove_all(folder / "probe");
    // Every budget below must be too small for the file. The largest fixed one is 1048576 + 7
    // bytes, so a file no longer than that would be written without an error and the loop would
    // test nothing there.
    ASSERT_GT(size, (1u << 20) + 10);
    for (long long budget : {0LL, 1LL, 4096LL, (1LL << 20), (1LL << 20) + 7, static_cast<long long>(size) - 1}) {
        const ScopedIoSeams full(FullDiskAfter(budget));
        try {
            Write(folder.path());
            // Unlike FAIL, this does not return from the test, so the remaining budgets are still
            // tried.
            ADD_FAILURE() << "no error with " << budget << " bytes of room";
        } catch (const FileError& error) {
            EXPECT_EQ(error.reason(), "No space left on device") << budget;
            EXPECT_EQ(error.path(), folder / "Dome.INC");
        }
        ExpectUntouched();
    }
    // With just enough room it goes through.
    const ScopedIoSeams enough(FullDiskAfter(static_cast<long long>(size)));
    // A budget equal to the size succeeds where size - 1 failed, which shows that the failures
    // above came from the missing room alone.
    EXPECT_EQ(ReadFile(Write(folder.path()).path).size(), size);
}

// The file is on the disk before it takes the old one's place: a sync
// that fails keeps the old file, as a crash just after would find it.
TEST_F(WriteFailureTest, FailedSyncBeforeTheReplacementKeepsTheOldFile) {
    IoSeams failing;
    failing.sync = FailingSync;
    const ScopedIoSeams seams(failing);
    try {
        Write(folder.path());
        FAIL() << "the file took its place without being synced";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), "Input/output error");
        EXPECT_EQ(error.path(), folder / "Dome.INC");
    }
    ExpectUntouched();
}

TEST_F(WriteFailureTest, CancelFromTheProgressCallbackKeepsTheOldFile) {
    SetGrid(shape, 5, 20, 4, 40, 3);  // 500 x 160 cells, each way
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    WriteOptions options;
    options.folder = folder.path();
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        calls.emplace_back(done, total);
        // The third call returns false, which asks the writer to stop.
        return calls.size() < 3;
    };
    EXPECT_THROW(WriteIncludeFile(shape, "", options), WriteCancelled);
    ExpectUntouched();
    // Exactly three calls: the writer must not ask again once it has been told to stop.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_LT(calls[0].first, calls[1].first);
    // 5 x 20 x (4 + 1) = 500 columns and 40 x (3 + 1) = 160 rows, counted twice because faces and
    // wires each walk the grid: 160000 in all.
    EXPECT_EQ(calls[0].second, 2u * 500u * 160u);
}

// The mesh2's and the OBJ's lists are each a walk of the grid: the progress
// rises through all of them to the total only once the last list is
// written, and a cancel then still keeps the old file.
TEST_F(WriteFailureTest, CancelOnceTheLastListIsWrittenKeepsTheOldFile) {
    SetGrid(shape, 5, 40, 4, 40, 3);  // 1000 x 160 cells: megabytes of lists
    shape.m_Smooth = 1;
    shape.m_Wire = 0;
    for (FaceFormat format : {FaceFormat::Mesh2, FaceFormat::Obj}) {
        SCOPED_TRACE(std::string(FaceFormatName(format)));
        const std::string file = format == FaceFormat::Obj ? "Dome.obj" : "Dome.INC";
        WriteFile(folder / file, kOldContent);
        int atTheEnd = 0;
        std::uint64_t before = 0;
        WriteOptions options;
        options.folder = folder.path();
        options.progress = [&](std::uint64_t done, std::uint64_t total) {
            if (done == total) ++atTheEnd;
            if (done < total) before = done;
            // Goes on while `done` is below `total` and cancels at the first call that reaches it.
            // `before` keeps the last partial value, which proves that progress was reported on
            // the way and not just at the end.
            return atTheEnd < 1;
        };
        EXPECT_THROW(WriteDome(shape, "", options, format), WriteCancelled);
        EXPECT_EQ(atTheEnd, 1);
        EXPECT_GT(before, 0u);
        EXPECT_EQ(ReadFile(folder / file), kOldContent);
        // Takes away the OBJ's old file so that `ExpectUntouched` finds Dome.INC alone. In the
        // mesh2 round there is no such file, and `remove` then returns false without throwing.
        std::filesystem::remove(folder / "Dome.obj");
        ExpectUntouched();
    }
}

TEST_F(WriteFailureTest, ProgressRisesToTheTotal) {
    SetGrid(shape, 5, 20, 4, 40, 3);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    WriteOptions options;
    options.folder = folder.path();
    options.progress = [&](std::uint64_t done, std::uint64_t total) {
        calls.emplace_back(done, total);
        return true;
    };
    EXPECT_TRUE(WriteIncludeFile(shape, "", options).written);
    ASSERT_GT(calls.size(), 10u);
    // Equal neighbours are allowed; only a step backwards fails.
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_LE(calls[i - 1].first, calls[i].first);
    EXPECT_EQ(calls.back(), std::make_pair(std::uint64_t{160000}, std::uint64_t{160000}));
}

struct HugeGrid {
    const char* what;
    std::uint32_t sides, mainMeridian, secondaryMeridian, mainParallel, secondaryParallel, meridian;
    int face, wire;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's words instead of the
// struct's raw bytes.
void PrintTo(const HugeGrid& grid, std::ostream* os) { *os << grid.what; }

class HugeGridTest : public WriteFailureTest, public ::testing::WithParamInterface<HugeGrid> {};

TEST_P(HugeGridTest, IsRefusedBeforeAnyFileIsTouched) {
    const HugeGrid& grid = GetParam();
    shape.m_Sides = grid.sides;
    shape.m_MainMeridian = grid.mainMeridian;
    shape.m_SecondaryMeridian = grid.secondaryMeridian;
    shape.m_MainParallel = grid.mainParallel;
    shape.m_SecondaryParallel = grid.secondaryParallel;
    shape.m_Meridian = grid.meridian;
    // Kept small, so that the face cases can exceed the limit by their columns alone.
    shape.m_Parallel = 40;
    shape.m_Face = grid.face;
    shape.m_Wire = grid.wire;
    try {
        Write(folder.path());
        FAIL() << "not refused";
    } catch (const GridTooLarge& error) {
        // The message must state the limit, 2^32 - 1.
        EXPECT_NE(std::string(error.what()).find("4294967295"), std::string::npos) << error.what();
    }
    ExpectUntouched();
}

// The rows reach 70000 x 70001 = 4900070000, the period 4294967295 + 1, each past 32 bits. The
// last case, 150 x 4000000000 x 4000000001, is about 2.4e21 and passes even 64 bits, so a product
// checked only after multiplying could wrap to a value that looks small enough.
INSTANTIATE_TEST_SUITE_P(Counts, HugeGridTest,
                         ::testing::Values(
                             // The window's largest counts: 65000 x 65001 x 150 columns.
                             HugeGrid{"face columns", 150, 4, 4, 20, 1, 4225065000u, 1, 0},
                             HugeGrid{"wire columns", 150, 65000, 65000, 20, 1, 20, 0, 1},
                             HugeGrid{"wire columns with faces", 150, 65000, 65000, 20, 1, 20, 1, 1},
                             HugeGrid{"wire rows", 5, 4, 4, 70000, 70000, 20, 0, 1},
                             HugeGrid{"a period past 32 bits", 5, 4, std::numeric_limits<std::uint32_t>::max(), 20, 1,
                                      20, 0, 1},
                             HugeGrid{"a product past 64 bits", 150, 4000000000u, 4000000000u, 20, 1, 20, 0, 1}),
                         [](const auto& info) {
                             // Test names may not contain spaces, so "wire rows" becomes
                             // "wire_rows".
                             std::string name = info.param.what;
                             for (char& c : name)
                                 if (c == ' ') c = '_';
                             return name;
                         });

TEST(GridCounts, LargestCountsThatFitAreKept) {
    CDomeShape shape;
    shape.m_Sides = 1;
    shape.m_Meridian = std::numeric_limits<std::uint32_t>::max();
    // 1 x 4294967295 is the limit itself and still fits; with two sides the product doubles and
    // must be refused.
    EXPECT_EQ(FaceGridOf(shape).columns, 4294967295u);
    shape.m_Sides = 2;
    EXPECT_THROW(FaceGridOf(shape), GridTooLarge);

    shape.m_Sides = 1;
    shape.m_MainMeridian = 65535;
    shape.m_SecondaryMeridian = 65535;
    // 65535 x (65535 + 1) = 4294901760 stays below the limit, and the unsigned product here does
    // not wrap. One more main meridian makes 65536 x 65536 = 2^32, one past it.
    EXPECT_EQ(WireGridOf(shape).columns, 65535u * 65536u);
    shape.m_MainMeridian = 65536;
    EXPECT_THROW(WireGridOf(shape), GridTooLarge);

    // A section that is off is not counted: faces alone do not care.
    shape.m_Wire = 0;
    // Replaces the 4294967295 set above, which fits the limit but would make this real write
    // enormous. The wire counts stay too large on purpose, and the write must succeed in spite of
    // them.
    shape.m_Meridian = 3;
    shape.m_Parallel = 2;
    TempFolder folder;
    EXPECT_TRUE(WriteIncludeFile(shape, "", {folder.path(), {}}).written);
}

TEST(GridCounts, DefaultStepsComeFromTheLiteralPi) {
    const CDomeShape shape;
    const WireGrid wire = WireGridOf(shape);
    EXPECT_EQ(wire.columns, 100u);
    EXPECT_EQ(wire.rows, 40u);
    EXPECT_EQ(wire.meridianPeriod, 5u);
    EXPECT_EQ(wire.parallelPeriod, 2u);
    // Compared without tolerance: 6.283185308 is twice 3.141592654, and a full-precision pi would
    // give 6.28318530717..., a different double that fails here.
    EXPECT_EQ(wire.du, 6.283185308 / 100);
    EXPECT_EQ(wire.dv, 0.025);
    const FaceGrid face = FaceGridOf(shape);
    EXPECT_EQ(face.columns, 100u);
    EXPECT_EQ(face.rows, 40u);
    // Both grids have 100 columns here, so their steps must be the same double, not merely close.
    EXPECT_EQ(face.du, wire.du);
}

}  // namespace
