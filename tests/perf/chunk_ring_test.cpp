// WriteChunks, the hand-over between the threads that format the include
// file and the one that writes it: chunks reach the file whole and in
// order however the threads race, every count arrives, and a failure on any
// side stops every thread and leaves the call.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "formats/include_writer.h"
#include "io/atomic_file.h"
#include "io/file_error.h"
#include "parallel/threads.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"
#include "text/chunk_writer.h"

using namespace cupolith;

namespace {

// Writes one line "cell N" per cell, counted as an element, and every
// seventh cell left out; now and then sleeps, so that the threads finish
// their chunks in a scrambled order.
class NumberingFormatter : public CellFormatter {
public:
    NumberingFormatter(unsigned seed, std::uint64_t failAt) : m_random(seed), m_failAt(failAt) {}

    void Format(TextChunk& out, std::uint64_t first, std::uint64_t count) override {
        if (m_random() % 3 == 0) std::this_thread::sleep_for(std::chrono::microseconds(m_random() % 300));
        for (std::uint64_t cell = first; cell < first + count; ++cell) {
            if (cell == m_failAt) throw std::runtime_error("cell " + std::to_string(cell) + " cannot be formatted");
            out.Append("cell " + std::to_string(cell) + "\n");
            ElementLine(out).Emit();
            if (cell % 7 == 0) out.LeaveOut();
        }
    }

private:
    std::mt19937 m_random;
    std::uint64_t m_failAt;
};

std::string Numbered(std::uint64_t from, std::uint64_t to) {
    std::string text;
    for (std::uint64_t cell = from; cell < to; ++cell) text += "cell " + std::to_string(cell) + "\n";
    return text;
}

class ChunkRingTest : public ::testing::Test {
protected:
    // A plan with small chunks, so that a few hundred cells make many.
    static ChunkPlan Plan(std::uint64_t cells, std::uint64_t cellsPerChunk, unsigned threads) {
        return ChunkPlan{cells, cellsPerChunk, 16, threads};
    }

    TempFolder m_folder;
    std::thread::id m_caller = std::this_thread::get_id();
};

TEST_F(ChunkRingTest, ChunksReachTheFileInOrderOnEveryThreadCount) {
    struct Case {
        std::uint64_t cells;
        std::uint64_t cellsPerChunk;
        unsigned threads;
    };
    const Case cases[] = {
        {1000, 7, 1}, {1000, 7, 2}, {1000, 7, 3}, {1000, 1, 4}, {999, 10, 6}, {5, 16, 4}, {1, 1, 3}, {64, 8, 8},
    };
    for (const Case& c : cases) {
        const std::string context = std::to_string(c.cells) + " cells, " + std::to_string(c.cellsPerChunk) +
                                    " per chunk, " + std::to_string(c.threads) + " threads";
        const std::filesystem::path path = m_folder / "ordered.txt";
        AtomicFile file(path);
        std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
        OrderedSink sink(
            file,
            [&](std::uint64_t done, std::uint64_t total) {
                // The callback runs on the caller's thread only.
                EXPECT_EQ(std::this_thread::get_id(), m_caller) << context;
                calls.emplace_back(done, total);
                return true;
            },
            c.cells);
        unsigned made = 0;
        WriteChunks(sink, Plan(c.cells, c.cellsPerChunk, c.threads),
                    [&] { return std::make_unique<NumberingFormatter>(100 + made++, UINT64_MAX); });
        sink.Finish();
        file.Commit();
        EXPECT_EQ(made, WriteThreads(c.threads)) << context;
        EXPECT_EQ(ReadFile(path), Numbered(0, c.cells)) << context;
        EXPECT_EQ(sink.elements(), c.cells) << context;
        EXPECT_EQ(sink.leftOut(), (c.cells + 6) / 7) << context;
        ASSERT_FALSE(calls.empty()) << context;
        EXPECT_EQ(calls.back(), std::make_pair(c.cells, c.cells)) << context;
    }
}

TEST_F(ChunkRingTest, NoCellsMakeNoFormatter) {
    const std::filesystem::path path = m_folder / "empty.txt";
    AtomicFile file(path);
    OrderedSink sink(file, {}, 0);
    bool made = false;
    WriteChunks(sink, Plan(0, 16, 4), [&] {
        made = true;
        return std::make_unique<NumberingFormatter>(1, UINT64_MAX);
    });
    file.Commit();
    EXPECT_FALSE(made);
    EXPECT_EQ(ReadFile(path), "");
}

// A formatter that throws, on whichever thread: the call rethrows it, and
// the file holds every chunk before the failed one and nothing after.
TEST_F(ChunkRingTest, AFormatterFailureStopsEveryThreadAndLeavesTheCall) {
    for (unsigned threads : {1u, 2u, 5u}) {
        const std::filesystem::path path = m_folder / "failed.txt";
        AtomicFile file(path);
        OrderedSink sink(file, {}, 600);
        unsigned made = 0;
        try {
            WriteChunks(sink, Plan(600, 9, threads), [&] { return std::make_unique<NumberingFormatter>(made++, 301); });
            ADD_FAILURE() << "no error on " << threads << " threads";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "cell 301 cannot be formatted");
        }
        file.Commit();
        EXPECT_EQ(ReadFile(path), Numbered(0, 297)) << threads << " threads";  // chunk 33 starts at 297
    }
}

// The file fails (a full disk) or the user cancels while the threads are
// busy: the error leaves the call, the threads are stopped, and the real
// writer leaves the previous file alone.
TEST_F(ChunkRingTest, AFullDiskOrACancelStopsTheThreadsOfTheRealWriter) {
    const std::filesystem::path target = m_folder / "Dome.INC";
    std::ofstream(target) << "// the previous dome\n";
    CDomeShape shape;
    shape.m_Smooth = 1;
    shape.m_MainMeridian = 20;
    shape.m_MainParallel = 100;  // 100 x 100 cells each way
    shape.m_Meridian = shape.m_MainMeridian * (shape.m_SecondaryMeridian + 1);
    shape.m_Parallel = shape.m_MainParallel * (shape.m_SecondaryParallel + 1);
    for (unsigned threads : {2u, 4u}) {
        WriteOptions options;
        options.folder = m_folder.path();
        options.threads = threads;
        {
            const ScopedIoSeams full(FullDiskAfter(1 << 20));
            EXPECT_THROW(WriteIncludeFile(shape, "", options), FileError) << threads;
        }
        int calls = 0;
        options.progress = [&](std::uint64_t, std::uint64_t) { return ++calls < 4; };
        EXPECT_THROW(WriteIncludeFile(shape, "", options), WriteCancelled) << threads;
        EXPECT_EQ(calls, 4);
        EXPECT_EQ(ReadFile(target), "// the previous dome\n");
        EXPECT_EQ(m_folder.Entries(), std::vector<std::string>{"Dome.INC"}) << "a temporary file was left behind";
    }
}

// What the writer picks by itself: one thread for a small section, every
// core for a large one, and chunks small enough that every thread gets
// some.
TEST(PlanChunks, ThreadsAndChunksFollowTheSectionSize) {
    const ChunkPlan small = PlanChunks(100, 220, 0);
    EXPECT_EQ(small.threads, 1u);
    EXPECT_EQ(small.cellsPerChunk, 25u);  // four chunks even so
    const ChunkPlan asked = PlanChunks(100, 220, 3);
    EXPECT_EQ(asked.threads, WriteThreads(3));
    const ChunkPlan large = PlanChunks(1'000'000, 220, 0);
    EXPECT_GE(large.threads, 1u);
    EXPECT_EQ(large.threads, UsableCores());
    EXPECT_LE(large.cellsPerChunk * large.bytesPerCell, std::size_t{256 * 1024});
    EXPECT_GE(large.cellsPerChunk, 1000u);
    const ChunkPlan huge = PlanChunks(1'000'000, 1 << 20, 2);
    EXPECT_EQ(huge.cellsPerChunk, 1u);
}

}  // namespace
