/*
 * Keeps a package's bytes in order while one later stretch is written before its turn. WriteAhead
 * opens the stretch and extends it, Write meanwhile fills the space before it, and TakeAhead
 * closes the gap and clears the mark, after which another stretch may begin. The stretch lies
 * either in the sink itself or in scratch room, decided when it is opened.
 */
#include "formats/threemf_spool.h"

#include <algorithm>
#include <span>
#include <stdexcept>

#include "zip/zip_stream.h"

namespace cupolith {

namespace {

// The copy goes a megabyte at a time: a window's Cancel is heard between.
constexpr std::uint64_t kCopyChunk = 1 << 20;

// Copies `length` bytes a chunk at a time, in order: `read(at, chunk)` fills
// a chunk, `put(at, bytes)` takes it.
template <typename Read, typename Put>
void CopyInChunks(std::uint64_t length, Read read, Put put, const std::function<void()>& between) {
    if (length == 0) return;
    // A length of 3000000 goes as two chunks of 1048576 and one of 902848, all through the same
    // buffer.
    const auto room = static_cast<std::size_t>(std::min(length, kCopyChunk));
    const std::unique_ptr<char[]> chunk(new char[room]);
    for (std::uint64_t done = 0; done < length;) {
        const auto n = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, room));
        read(done, std::span<char>(chunk.get(), n));
        put(done, std::string_view(chunk.get(), n));
        done += n;
        if (between) between();
    }
}

}  // namespace

std::uint64_t AheadOffset(std::uint64_t reach) {
    // The result lies strictly past reach, even when reach is itself a multiple: 5000 gives 8192,
    // and 4096 gives 8192 too. It is therefore never 0, which would mean that no stretch is open.
    return Clamped((WideBytes{reach} + kAheadAlignment) / kAheadAlignment * kAheadAlignment);
}

void ThreeMfSpool::Write(std::string_view bytes) {
    // Ending exactly at the start of the stretch is allowed; one byte more would overwrite it.
    if (m_aheadFrom != 0 && m_sink.written() + bytes.size() > m_aheadFrom)
        throw std::logic_error("a file's bytes ran into the stretch written ahead of them");
    m_sink.Write(bytes);
}

void ThreeMfSpool::WriteAhead(std::uint64_t offset, std::string_view bytes) {
    if (m_aheadFrom == 0) {
        if (offset == 0 || offset < m_sink.written()) throw std::logic_error("a stretch ahead that is not ahead");
        m_aheadFrom = m_aheadEnd = offset;
        if (!m_sink.HasHoles()) m_scratch = m_sink.OpenScratch();
    }
    // Scratch room is only appended to and keeps no offsets, so a gap or a step back would shift
    // every later byte. The first call passes, its end having just been set to offset.
    if (offset != m_aheadEnd) throw std::logic_error("a stretch ahead written out of order");
    if (m_scratch) {
        m_scratch->Append(bytes);
    } else {
        m_sink.WriteAt(offset, bytes);
    }
    m_aheadEnd += bytes.size();
}

void ThreeMfSpool::TakeAhead(const std::function<void()>& between) {
    if (m_aheadFrom == 0) return;
    const std::uint64_t from = m_aheadFrom;
    const std::uint64_t length = m_aheadEnd - m_aheadFrom;
    m_aheadFrom = 0;
    if (m_scratch) {
        CopyFromScratch(length, between);
        return;
    }
    const std::uint64_t to = m_sink.written();
    // Both ends must fall on blocks: with the stretch at 20480 and 8192 bytes written, 12288 bytes
    // are taken out, but with 9000 written it is copied.
    const bool collapsed =
        length > 0 && to % kAheadAlignment == 0 && from % kAheadAlignment == 0 && m_sink.Collapse(from - to);
    if (!collapsed) CopyDown(from, length, between);
    // The moved bytes did not pass through the sink's Write, so it is told of them here for later
    // writes to follow them. The scratch path returns earlier, as it does use Write.
    m_sink.Adopt(length);
}

void ThreeMfSpool::CopyFromScratch(std::uint64_t length, const std::function<void()>& between) {
    CopyInChunks(
        length, [&](std::uint64_t at, std::span<char> chunk) { m_scratch->ReadAt(at, chunk); },
        [&](std::uint64_t, std::string_view bytes) { m_sink.Write(bytes); }, between);
    m_scratch.reset();
}

// Downwards a chunk at a time: a read never meets what was written.
void ThreeMfSpool::CopyDown(std::uint64_t from, std::uint64_t length, const std::function<void()>& between) {
    // The checks in Write and WriteAhead keep this at or below from, which front-to-back copying
    // relies on.
    const std::uint64_t to = m_sink.written();
    CopyInChunks(
        length, [&](std::uint64_t at, std::span<char> chunk) { m_sink.ReadAt(from + at, chunk); },
        [&](std::uint64_t at, std::string_view bytes) { m_sink.WriteAt(to + at, bytes); }, between);
}

}  // namespace cupolith
