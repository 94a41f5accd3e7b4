// Where a writer puts its bytes, in the order of the file: fixed text and
// finished chunks go to the byte sink (the file, or memory), their element
// counts are summed, and the cells done are reported to the progress
// callback now and then.
//
// Preconditions: one thread calls a sink (the chunk writer's threads hand
// their chunks to the caller's thread, which alone writes); the byte sink
// outlives the sink; Finish() is called once, after the last cell.
#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string_view>

#include "text/text_chunk.h"

namespace cupolith {

// The progress callback asked to stop; the previous file is unchanged.
class WriteCancelled : public std::runtime_error {
public:
    WriteCancelled() : std::runtime_error("Cancelled") {}
};

class ByteSink;

class OrderedSink {
public:
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    OrderedSink(ByteSink& out, Progress progress, std::uint64_t totalCells);

    // Fixed text and declaration lines, written as they are.
    void Text(std::string_view text);

    // A finished chunk: its bytes go out, its counts to the sink's.
    void Write(const TextChunk& chunk);

    // An element that cannot be written (a coordinate not finite).
    void LeaveOut() { ++m_leftOut; }

    // A scratch chunk for the writers of single elements, to fill and Write.
    TextChunk& Scratch() {
        m_scratch.Clear();
        return m_scratch;
    }

    // Counts grid cells done; every so many cells asks the progress callback
    // and throws WriteCancelled when it says stop.
    void CellsDone(std::uint64_t cells);
    void CellDone() { CellsDone(1); }
    // The last word to the callback, once every cell is written.
    void Finish();
    // Asks the callback again with no cell done, through long work after
    // the cells (moving the 3MF's triangles down): a window stays alive and
    // its Cancel is heard. Throws WriteCancelled as CellsDone does.
    void StillWriting() { Report(); }

    std::uint64_t elements() const { return m_elements; }
    std::uint64_t leftOut() const { return m_leftOut; }

private:
    void Report();

    ByteSink& m_out;
    Progress m_progress;
    std::uint64_t m_totalCells;
    std::uint64_t m_cellsDone = 0;
    std::uint64_t m_nextReport;
    std::uint64_t m_elements = 0;
    std::uint64_t m_leftOut = 0;
    TextChunk m_scratch;
};

}  // namespace cupolith
