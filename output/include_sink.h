// Where the writers of the include file put their lines: pieces of text
// assembled in memory with their element counts, the open file they go to
// in order, the progress callback, and the threads that format pieces side
// by side while the file takes them one after the other.
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string_view>

#include "geometry/dome_shape.h"
#include "output/number_format.h"

namespace cupolith {

class AtomicFile;

// True when x, y and z are all finite: POV-Ray cannot read "nan" or "inf".
inline bool IsFinite(const Point3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// A piece of the file in memory: its bytes and the elements (triangles,
// smooth triangles, cylinders, spheres) written into it or left out.
class TextChunk {
public:
    // The longest element line holds six points; the words around are short.
    static constexpr std::size_t kMaxLine = 6 * (3 * kFixed6MaxChars + 4) + 256;

    explicit TextChunk(std::size_t reserve = 0);

    void Clear() {
        m_size = 0;
        m_elements = 0;
        m_leftOut = 0;
    }
    void Append(std::string_view text);

    // Room for one element line at the end: at least kMaxLine bytes.
    char* LineRoom() {
        if (m_capacity - m_size < kMaxLine) Grow(kMaxLine);
        return m_data.get() + m_size;
    }
    // The line written into LineRoom() ends at `end`.
    void EndLine(char* end) {
        m_size = static_cast<std::size_t>(end - m_data.get());
        ++m_elements;
    }
    void LeaveOut() { ++m_leftOut; }

    std::string_view View() const { return {m_data.get(), m_size}; }
    std::uint64_t elements() const { return m_elements; }
    std::uint64_t leftOut() const { return m_leftOut; }

private:
    void Grow(std::size_t bytes);

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::uint64_t m_elements = 0;
    std::uint64_t m_leftOut = 0;
};

// One element line written straight into a chunk: literal words and points
// whose coordinates appear as "x, y, z" in the "%lf" notation.
class ElementLine {
public:
    explicit ElementLine(TextChunk& chunk) : m_chunk(chunk), m_start(chunk.LineRoom()), m_end(m_start) {}

    ElementLine& Text(std::string_view text) {
        assert(Used() + text.size() <= TextChunk::kMaxLine);
        std::memcpy(m_end, text.data(), text.size());
        m_end += text.size();
        return *this;
    }
    [[gnu::always_inline]] ElementLine& Xyz(const Point3& point) {
        assert(Used() + 3 * kFixed6MaxChars + 4 <= TextChunk::kMaxLine);
        m_end = WriteFixed6(m_end, point.x);
        std::memcpy(m_end, ", ", 2);
        m_end = WriteFixed6(m_end + 2, point.y);
        std::memcpy(m_end, ", ", 2);
        m_end = WriteFixed6(m_end + 2, point.z);
        return *this;
    }
    // Counts the element; the chunk takes the line.
    void Emit() { m_chunk.EndLine(m_end); }

private:
    std::size_t Used() const { return static_cast<std::size_t>(m_end - m_start); }

    TextChunk& m_chunk;
    char* m_start;
    char* m_end;
};

class IncludeSink {
public:
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    IncludeSink(AtomicFile& file, Progress progress, std::uint64_t totalCells);

    // Fixed text and declaration lines, written as they are.
    void Text(std::string_view text);

    // A finished chunk: its bytes go to the file, its counts to the sink's.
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

    std::uint64_t elements() const { return m_elements; }
    std::uint64_t leftOut() const { return m_leftOut; }

private:
    void Report();

    AtomicFile& m_file;
    Progress m_progress;
    std::uint64_t m_totalCells;
    std::uint64_t m_cellsDone = 0;
    std::uint64_t m_nextReport;
    std::uint64_t m_elements = 0;
    std::uint64_t m_leftOut = 0;
    TextChunk m_scratch;
};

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
};

// The plan for a section of `cells` cells of about `bytesPerCell` bytes:
// `threads` as asked, 1 being the caller's alone (0: as many as pay on this
// machine, up to a few).
ChunkPlan PlanChunks(std::uint64_t cells, std::size_t bytesPerCell, unsigned threads);

// The cores this process may run on: fewer than the machine's under
// taskset or in a container limited to some of them.
unsigned UsableCores();

// Formats every cell of the plan, in chunks, and writes the chunks to the
// sink in order, counting the cells done after each. With more threads than
// the caller's, a bounded ring of chunks sits between the formatters and
// the file, so the memory used does not grow with the grid; the caller
// writes, and formats too while the chunk it must write next is not ready.
// `make` is called once per formatting thread, on the caller's thread. An exception from a formatter,
// the file or the progress callback stops every thread and leaves the call.
void WriteChunks(IncludeSink& sink, const ChunkPlan& plan, const std::function<std::unique_ptr<CellFormatter>()>& make);

}  // namespace cupolith
