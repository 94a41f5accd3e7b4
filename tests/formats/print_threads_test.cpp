// The STL's solid and lattice built a chunk of columns at a time on several
// threads: the same bytes whatever the thread count, on shapes that put
// something at every chunk's edge (the apex, the seam, a ring at the top,
// nodes that are not finite, windows that jump, a wire frame on a grid of
// its own, one row, columns taller than a chunk), and a cancel or a full
// disk on the way keeps the old file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "formats/dome_writer.h"
#include "geometry/dome_shape.h"
#include "io/file_error.h"
#include "tests/support/full_disk.h"
#include "tests/support/include_test_support.h"
#include "tests/support/print_shapes.h"
#include "tests/support/solid_check.h"

using namespace cupolith;

namespace {

// The case with the most chunks of columns, wire frame and diagonals.
const PrintCase& ManyChunks() {
    for (const PrintCase& c : PrintCases())
        if (std::string_view(c.what) == "many chunks of columns, diagonals") return c;
    throw std::logic_error("no case of many chunks");
}

PrintReport WriteWith(CDomeShape& shape, const TempFolder& folder, unsigned threads,
                      std::function<bool(std::uint64_t, std::uint64_t)> progress = {}) {
    WriteOptions options;
    options.folder = folder.path();
    options.threads = threads;
    options.progress = std::move(progress);
    return WriteDome(shape, "", options, FaceFormat::Stl);
}

std::string BytesWith(CDomeShape& shape, unsigned threads, PrintReport* report = nullptr) {
    TempFolder folder;
    const PrintReport written = WriteWith(shape, folder, threads);
    if (report) *report = written;
    return ReadFile(written.path);
}

TEST(PrintThreads, EveryThreadCountWritesTheSameBytes) {
    for (const PrintCase& c : PrintCases()) {
        SCOPED_TRACE(c.what);
        CDomeShape shape = MakePrintShape(c);
        PrintReport alone;
        const std::string expected = BytesWith(shape, 1, &alone);
        ASSERT_EQ(expected.size(), 84 + 50 * alone.elements);
        for (unsigned threads : {2u, 3u, 8u, 0u}) {
            SCOPED_TRACE(threads);
            PrintReport report;
            const std::string bytes = BytesWith(shape, threads, &report);
            EXPECT_EQ(report.elements, alone.elements);
            EXPECT_EQ(report.leftOut, alone.leftOut);
            EXPECT_EQ(report.folded, alone.folded);
            EXPECT_EQ(report.innerFaces, alone.innerFaces);
            EXPECT_TRUE(bytes == expected);
        }
    }
}

// Built apart, the chunks still make one closed solid: no edge between two
// chunks is left open or doubled.
TEST(PrintThreads, TheSolidOfManyChunksIsClosed) {
    CDomeShape shape = MakePrintShape(ManyChunks());
    shape.m_Wire = 0;
    TempFolder folder;
    const PrintReport report = WriteWith(shape, folder, 4);
    const ClosedCheck check = CheckClosed(ReadStl(report.path).triangles);
    EXPECT_TRUE(check.Closed()) << check.badEdges << " bad edges";
    EXPECT_GT(check.volume, 0);
}

// The foot's floor vertices cross the chunks as the skins' do: closed, and
// the same bytes on every thread count.
TEST(PrintThreads, TheFootUnderManyChunksIsClosedOnEveryThreadCount) {
    CDomeShape shape = MakePrintShape(ManyChunks());
    shape.m_Foot = 1;
    const std::string expected = BytesWith(shape, 1);
    for (unsigned threads : {3u, 8u}) {
        SCOPED_TRACE(threads);
        EXPECT_TRUE(BytesWith(shape, threads) == expected);
    }
    shape.m_Wire = 0;
    TempFolder folder;
    const ClosedCheck check = CheckClosed(ReadStl(WriteWith(shape, folder, 4).path).triangles);
    EXPECT_TRUE(check.Closed()) << check.badEdges << " bad edges";
    EXPECT_GT(check.volume, 0);
}

// A cancel in the count's walk or in the build's, while the workers are
// busy: the old file stays and nothing else is left behind.
TEST(PrintThreads, ACancelStopsEveryThreadAndKeepsTheOldFile) {
    CDomeShape shape = MakePrintShape(ManyChunks());
    for (unsigned threads : {2u, 4u, 8u})
        for (double share : {0.25, 0.6, 0.9}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, cancelled at " + std::to_string(share));
            TempFolder folder;
            WriteFile(folder / "Dome.stl", "old");
            EXPECT_THROW(WriteWith(shape, folder, threads,
                                   [share](std::uint64_t done, std::uint64_t total) {
                                       return static_cast<double>(done) < share * static_cast<double>(total);
                                   }),
                         WriteCancelled);
            EXPECT_EQ(ReadFile(folder / "Dome.stl"), "old");
            EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.stl"});
        }
}

// The count's threads and the build's report their cells one at a time and
// in order, on the caller's thread (a window's progress bar lives there):
// the progress only rises, and ends at the total.
TEST(PrintThreads, TheProgressRisesToTheTotalOnEveryThreadCount) {
    CDomeShape shape = MakePrintShape(ManyChunks());
    const std::thread::id caller = std::this_thread::get_id();
    for (unsigned threads : {2u, 8u, 0u}) {
        SCOPED_TRACE(threads);
        TempFolder folder;
        std::vector<std::uint64_t> seen;
        std::uint64_t whole = 0;
        WriteWith(shape, folder, threads, [&](std::uint64_t done, std::uint64_t total) {
            EXPECT_EQ(std::this_thread::get_id(), caller);
            seen.push_back(done);
            whole = total;
            return true;
        });
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
        EXPECT_EQ(seen.back(), whole);
    }
}

// The disk fills up early, in the middle or near the end: the writing
// thread's failure reaches the caller, the old file stays.
TEST(PrintThreads, AFullDiskStopsEveryThreadAndKeepsTheOldFile) {
    CDomeShape shape = MakePrintShape(ManyChunks());
    TempFolder sizing;
    const std::uintmax_t size = std::filesystem::file_size(WriteWith(shape, sizing, 1).path);
    for (unsigned threads : {2u, 4u, 8u})
        for (std::uintmax_t after : {std::uintmax_t{100}, size / 2, size - 50}) {
            SCOPED_TRACE(std::to_string(threads) + " threads, full after " + std::to_string(after));
            TempFolder folder;
            WriteFile(folder / "Dome.stl", "old");
            {
                const ScopedIoSeams full(FullDiskAfter(static_cast<long long>(after)));
                EXPECT_THROW(WriteWith(shape, folder, threads), FileError);
            }
            EXPECT_EQ(ReadFile(folder / "Dome.stl"), "old");
            EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.stl"});
        }
}

}  // namespace
