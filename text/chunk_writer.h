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
    unsigned threads;             // formatting threads, the caller's included
    // The units are grid cells, counted in the sink after each chunk; else
    // (vertices of a mesh, counted by their walk) the progress callback is
    // only asked.
    bool countCells = true;
    // When set, the grid cells a chunk of units [first, first + count)
    // counts for in the progress, units being something else (columns).
    std::function<std::uint64_t(std::uint64_t first, std::uint64_t count)> cellsOf = nullptr;
};

// Past this many formatting threads the disk is the limit for the union's
// cells, the default of PlanChunks.
inline constexpr unsigned kMostChunkThreads = 4;

// The plan for a section of `cells` cells of about `bytesPerCell` bytes:
// `threads` as asked, 1 being the caller's alone (0: as many as pay on this
// machine, up to `most`).
ChunkPlan PlanChunks(std::uint64_t cells, std::size_t bytesPerCell, unsigned threads,
                     unsigned most = kMostChunkThreads);

// Formats every cell of the plan, in chunks, and writes the chunks to the
// sink in order, counting the cells done after each. With more threads than
// the caller's, a bounded ring of chunks sits between the formatters and
// the file, so the memory used does not grow with the grid; the caller
// writes, and formats too while the chunk it must write next is not ready.
// `make` is called once per formatting thread, on the caller's thread. An
// exception from a formatter, the file or the progress callback stops every
// thread and leaves the call.
void WriteChunks(OrderedSink& sink, const ChunkPlan& plan, const std::function<std::unique_ptr<CellFormatter>()>& make);

}  // namespace cupolith
