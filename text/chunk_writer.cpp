#include "text/chunk_writer.h"

#include <algorithm>
#include <vector>

#include "parallel/ordered_pipeline.h"

namespace cupolith {

namespace {

// A chunk of about this many bytes takes a millisecond or so to format:
// long enough that handing it to another thread costs little.
constexpr std::uint64_t kBytesPerChunk = 256 * 1024;
// Small sections are still cut into a few chunks, so that every thread
// gets some and the hand-over is exercised on any grid.
constexpr std::uint64_t kMinCellsPerChunk = 16;
// Below this many bytes a thread costs more than it saves.
constexpr std::uint64_t kBytesWorthAThread = 4 * kBytesPerChunk;
// Chunks in flight per thread: one being formatted, one formatted and
// waiting for its turn to be written.
constexpr std::size_t kChunksPerThread = 2;

}  // namespace

ChunkPlan PlanChunks(std::uint64_t cells, std::size_t bytesPerCell, unsigned threads) {
    ChunkPlan plan{};
    plan.cells = cells;
    plan.bytesPerCell = bytesPerCell;
    const bool worthIt = cells >= kBytesWorthAThread / std::max<std::size_t>(bytesPerCell, 1);
    plan.threads = threads == 0 && !worthIt ? 1 : WriteThreads(threads);
    // A few chunks per thread at least, so that none waits for the last.
    const std::uint64_t pieces = 4 * std::uint64_t{plan.threads};
    const std::uint64_t full = std::max<std::uint64_t>(kBytesPerChunk / std::max<std::size_t>(bytesPerCell, 1), 1);
    plan.cellsPerChunk = std::clamp(cells / pieces, std::min(kMinCellsPerChunk, full), full);
    return plan;
}

namespace {

std::uint64_t ChunkCount(const ChunkPlan& plan) {
    return plan.cells / plan.cellsPerChunk + (plan.cells % plan.cellsPerChunk != 0 ? 1 : 0);
}

std::uint64_t CellsOfChunk(const ChunkPlan& plan, std::uint64_t k) {
    return std::min(plan.cellsPerChunk, plan.cells - k * plan.cellsPerChunk);
}

std::size_t FirstBuffer(const ChunkPlan& plan) {
    return static_cast<std::size_t>(plan.cellsPerChunk) * plan.bytesPerCell + TextChunk::kMaxLine;
}

void CountChunk(OrderedSink& sink, const ChunkPlan& plan, std::uint64_t k) {
    const std::uint64_t units = CellsOfChunk(plan, k);
    const std::uint64_t cells = !plan.countCells ? 0
                                : plan.cellsOf   ? plan.cellsOf(k * plan.cellsPerChunk, units)
                                                 : units;
    if (cells > 0)
        sink.CellsDone(cells);
    else
        sink.StillWriting();
}

struct Chunk {
    TextChunk text;
    std::uint64_t index = 0;
};

}  // namespace

void WriteChunks(OrderedSink& sink, const ChunkPlan& plan,
                 const std::function<std::unique_ptr<CellFormatter>()>& make) {
    if (plan.cells == 0) return;
    const unsigned threads = WriteThreads(plan.threads);
    // Made here, so that a formatter that cannot be made fails the call
    // before any thread runs.
    std::vector<std::unique_ptr<CellFormatter>> formatters;
    for (unsigned t = 0; t < threads; ++t) formatters.push_back(make());
    OrderedPipeline<Chunk> pipeline(
        threads, kChunksPerThread * threads,
        [&](Chunk& chunk, unsigned thread) {
            chunk.text.Clear();
            formatters[thread]->Format(chunk.text, chunk.index * plan.cellsPerChunk, CellsOfChunk(plan, chunk.index));
        },
        [&](Chunk& chunk) {
            sink.Write(chunk.text);
            CountChunk(sink, plan, chunk.index);
        },
        [&] { return Chunk{TextChunk(FirstBuffer(plan))}; });
    for (std::uint64_t k = 0, chunks = ChunkCount(plan); k < chunks; ++k) {
        pipeline.Next().index = k;
        pipeline.Submit();
    }
    pipeline.Finish();
}

}  // namespace cupolith
