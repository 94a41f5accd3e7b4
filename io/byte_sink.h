// Where a writer puts the bytes of a file, in order: the file that replaces
// its target when complete (atomic_file.h), or memory (memory_sink.h). The
// bytes are the same whichever it is.
//
// A part whose bytes come before what precedes them is done (the 3MF's
// triangles, which follow their vertices) can be written past the end
// first and moved down later: positioned writes and reads past the end, a
// collapse of the room between where the sink can do it without a copy,
// and scratch room beside the sink where skipped room would take space.
// Everything but written() throws FileError when the bytes cannot be kept.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>

namespace cupolith {

// Room for bytes that wait apart from the sink, appended in order and read
// back: a scratch file beside the target, or memory.
class ScratchSpace {
public:
    virtual ~ScratchSpace() = default;
    virtual void Append(std::string_view bytes) = 0;
    // Fills `out` with the bytes appended at `offset` on.
    virtual void ReadAt(std::uint64_t offset, std::span<char> out) = 0;
};

class ByteSink {
public:
    virtual ~ByteSink() = default;

    // Appends to what Write has written.
    virtual void Write(std::string_view bytes) = 0;
    // The bytes given to Write so far, and those Adopt took in.
    virtual std::uint64_t written() const = 0;

    // Whether room skipped by WriteAt takes no space (a file system whose
    // files have holes); where it does, bytes that must wait belong in
    // OpenScratch's room instead.
    virtual bool HasHoles() const = 0;
    // Writes at `offset`, not before written() (std::logic_error); the end
    // Write appends at stays where it is.
    virtual void WriteAt(std::uint64_t offset, std::string_view bytes) = 0;
    // Fills `out` with what WriteAt put at `offset` on.
    virtual void ReadAt(std::uint64_t offset, std::span<char> out) = 0;
    // Removes the `length` bytes just past written(), moving everything
    // after them down, where the sink can do so without copying them; false,
    // and nothing changed, where it cannot.
    virtual bool Collapse(std::uint64_t length) = 0;
    // Takes the `length` bytes WriteAt put just past written() in as
    // written, and drops whatever lies past them.
    virtual void Adopt(std::uint64_t length) = 0;
    // Scratch room of the sink's own kind, for as long as the caller keeps it.
    virtual std::unique_ptr<ScratchSpace> OpenScratch() = 0;
};

}  // namespace cupolith
