// The cells of a section formatted in chunks, on one thread or several,
// and handed to the sink in the order of the file.
//
// Preconditions: the formatters `make` returns are independent of each
// other (each keeps its own scratch) and read only shared data that does not
// change during the call; a formatter writes cells [first, first + count)
// into the chunk it is given and nothing else; the sink is used by no other
// thread while WriteChunks runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "parallel/threads.h"
#include "text/ordered_sink.h"
#include "text/text_chunk.h"

namespace cupolith {

// Formats a run of consecutive cells into a chunk. Each thread has its own,
// so it may keep samplers and other scratch between runs.
class CellFormatter {
public:
    virtual ~CellFormatter() = default;
    // Cells first .. first + count - 1, numbered in the order of the file.
    virtual void Format(TextChunk& out, std::uint64_t first, std::uint64_t count) = 0;
};

// How to cut a section into chunks and how many threads format them.
struct ChunkPlan {
    std::uint64_t cells;          // in the section, numbered from 0
    std::uint64_t cellsPerChunk;  // at least 1
    std::size_t bytesPerCell;     // a guess, to size the chunks' first buffers
    unsigned threads;             // formatting threads, the caller's included, as WriteThreads takes them
    // The units are grid cells, counted in the sink after each chunk; else
    // (vertices of a mesh, counted by their walk) the progress callback is
    // only asked.
    bool countCells = true;
    // When set, the grid cells a chunk of units [first, first + count)
    // counts for in the progress, units being something else (columns).
    std::function<std::uint64_t(std::uint64_t first, std::uint64_t count)> cellsOf = nullptr;
};

// The plan for a section of `cells` cells of about `bytesPerCell` bytes:
// `threads` as the thread policy makes them (parallel/threads.h), 1 being
// the caller's alone; with 0, one thread for a section too small to pay for
// another.
ChunkPlan PlanChunks(std::uint64_t cells, std::size_t bytesPerCell, unsigned threads);

// Formats every cell of the plan, in chunks, and writes the chunks to the
// sink in order, counting the cells done after each. The chunks go through
// an ordered pipeline (parallel/ordered_pipeline.h): formatted on the
// plan's threads, a bounded window of them in flight, so the memory used
// does not grow with the grid; written to the sink, and its progress
// callback asked, on the caller's thread alone. `make` is called once per
// formatting thread, on the caller's thread. An exception from a
// formatter, the file or the progress callback stops every thread and
// leaves the call; after a formatter's, the sink holds every chunk before
// the one that failed, and none after it.
void WriteChunks(OrderedSink& sink, const ChunkPlan& plan, const std::function<std::unique_ptr<CellFormatter>()>& make);

}  // namespace cupolith
