// The bytes of a 3MF package on their way to its sink, with each object's
// triangles written ahead of their place: a triangle's text is ready long
// before the last of the vertices that precede it is, so the triangles go
// past the room the vertices can take, and move down after them once the
// vertices are all in.
//
// Where the sink's files have holes (ext4, XFS, Btrfs, tmpfs), the
// triangles go into the file itself and reach the disk as they come; where
// the room between falls on blocks of the file system and it can collapse
// them (ext4, XFS), that room is taken out and nothing is copied; else the
// triangles are copied down. Where skipped room would take space (FAT, or
// memory), they wait in the sink's scratch room and are copied from there.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

#include "io/byte_sink.h"

namespace cupolith {

// The blocks of a file system the room between the vertices and the
// triangles must fall on to be collapsed out.
inline constexpr std::uint64_t kAheadAlignment = 4096;

// Where an object's triangles are written ahead: past `reach`, the most
// the file can hold before them, on a block of the file system.
std::uint64_t AheadOffset(std::uint64_t reach);

class ThreeMfSpool {
public:
    // The sink outlives the spool.
    explicit ThreeMfSpool(ByteSink& sink) : m_sink(sink) {}

    // The package's bytes in order; running into the stretch written
    // ahead is a std::logic_error.
    void Write(std::string_view bytes);
    std::uint64_t written() const { return m_sink.written(); }

    // A stretch written ahead of its place, from `offset` on (past any
    // byte Write will reach, or std::logic_error) in order, then moved
    // down by TakeAhead to follow what Write has written.
    void WriteAhead(std::uint64_t offset, std::string_view bytes);
    // Moves the stretch down, by a collapse where the sink can and both
    // ends fall on kAheadAlignment, else by a copy with `between` called
    // after each megabyte (it may throw, to cancel). Write goes on after it.
    void TakeAhead(const std::function<void()>& between = {});

private:
    void CopyFromScratch(std::uint64_t length, const std::function<void()>& between);
    void CopyDown(std::uint64_t from, std::uint64_t length, const std::function<void()>& between);

    ByteSink& m_sink;
    // The stretch written ahead: from m_aheadFrom (0: none) to m_aheadEnd.
    std::uint64_t m_aheadFrom = 0;
    std::uint64_t m_aheadEnd = 0;
    std::unique_ptr<ScratchSpace> m_scratch;  // only where the sink has no holes
};

}  // namespace cupolith
