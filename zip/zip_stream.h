// A ZIP archive written front to back, never seeking back: what the 3MF
// package needs, since its file is written once, in order, into the file
// that replaces the target. Every entry is deflated and followed by a data
// descriptor (general-purpose bit 3), so its sizes and CRC-32 need not be
// known when it begins; the central directory and the end records come
// last. ZIP64 records appear only where a size, an offset or a count
// reaches the threshold (0xFFFFFFFF; tests pass a small one). Every
// timestamp is the same fixed one, so the same entries give the same bytes.
//
// An entry's content is handed over as deflated runs: each run raw deflate
// on its own (no history of the run before it), ending on a byte boundary
// without the final bit (a sync flush), so that runs deflated apart,
// on any thread, concatenate into one valid stream; End() adds the final
// empty block.
//
// Preconditions: one thread at a time calls a ZipStream, and every byte of
// the archive goes through its output or is reported to it (WroteDirectly)
// in the order it reaches the file; an entry begun is ended before the next
// begins and before Finish(); nothing follows Finish().
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cupolith {

// Bounds are summed in 128 bits and clamped: one that passes 64 bits is the
// largest 64-bit count, never a wrapped small one.
using WideBytes = unsigned __int128;
inline std::uint64_t Clamped(WideBytes bytes) {
    return bytes > UINT64_MAX ? UINT64_MAX : static_cast<std::uint64_t>(bytes);
}

// A run of an entry's content once deflated.
struct DeflatedRun {
    std::uint64_t rawBytes = 0;
    std::uint64_t deflatedBytes = 0;
    std::uint32_t crc = 0;  // CRC-32 of the raw bytes

    // This run followed by `next`.
    void Append(const DeflatedRun& next);
};

// The most bytes `runs` runs of `rawBytes` raw bytes in all deflate to,
// whatever the bytes, at the levels RunDeflater takes and by ElementDeflater:
// both store what they cannot shrink. Saturates instead of wrapping.
std::uint64_t DeflatedBound(std::uint64_t rawBytes, std::uint64_t runs);

// Deflate blocks that inflate to nothing and end on a byte boundary, as a
// run does: padding in an entry's content, so that the run after it begins
// at an offset the caller needs. Each is an empty stored block (5 bytes)
// or an empty block of the fixed codes (10 bits), and not every length can
// be made of them.
//
// The padding from `offset` to a later multiple of `alignment` (one plus a
// multiple of 5, as 4096 is) that it can fill: less than 3 · alignment
// bytes, 0 when `offset` is one already.
std::uint64_t EmptyBlocksToAlign(std::uint64_t offset, std::uint64_t alignment);
// Those blocks, `bytes` long: a length EmptyBlocksToAlign gave.
std::string EmptyBlocks(std::uint64_t bytes);

// The most bytes the ZIP records around `entries` entries take (headers,
// final blocks, descriptors, the central directory and end records, ZIP64
// ones included), with `nameBytes` bytes of names in all.
std::uint64_t ZipFramingBound(std::uint64_t entries, std::uint64_t nameBytes);

// A part of a package as its bound sees it: its name, and the most bytes
// its content takes, raw and deflated alike (DeflatedBound).
struct ZipPart {
    std::string_view name;
    std::uint64_t mostBytes;
};
// The most bytes a package of these parts takes: their contents and every
// record around them. Saturates instead of wrapping.
std::uint64_t ZipPackageBound(std::span<const ZipPart> parts);

// One deflate stream (igzip's), used again run after run: each thread keeps
// its own.
class RunDeflater {
public:
    // `level` 1 (the fastest) to 3.
    explicit RunDeflater(int level);
    ~RunDeflater();
    RunDeflater(const RunDeflater&) = delete;
    RunDeflater& operator=(const RunDeflater&) = delete;

    struct Deflated {
        std::string_view bytes;  // the deflater's own, until its next run
        DeflatedRun run;
    };
    // Deflates `raw` as a run.
    Deflated Deflate(std::string_view raw);
    // The same into `out` (its former content replaced).
    DeflatedRun Deflate(std::string_view raw, std::string& out);

private:
    struct Stream;
    Stream* m_stream;
};

class ZipStream {
public:
    using Output = std::function<void(std::string_view bytes)>;
    static constexpr std::uint64_t kZip64Threshold = 0xFFFFFFFF;

    explicit ZipStream(Output output, std::uint64_t zip64Threshold = kZip64Threshold);

    // Begins an entry whose content is at most `mostBytes` bytes, raw and
    // deflated alike (DeflatedBound): from the threshold on, its sizes are
    // ZIP64 ones in every record, since its local header cannot be
    // rewritten once the sizes are known.
    void Begin(std::string_view name, std::uint64_t mostBytes);
    // Writes a run of the entry's content.
    void Write(std::string_view deflated, const DeflatedRun& run);
    // A run the caller wrote into the output itself (a scratch copy).
    void WroteDirectly(const DeflatedRun& run);
    // Ends the entry with the final block and its data descriptor. Throws
    // std::logic_error when its content outgrew what Begin was told into
    // ZIP64 sizes.
    void End();

    // A whole entry at once, deflated with `deflater`.
    void Add(std::string_view name, std::string_view content, RunDeflater& deflater);

    // The central directory and the end records.
    void Finish();

    // Bytes of the archive so far.
    std::uint64_t size() const { return m_offset; }

private:
    struct Entry {
        std::string name;
        std::uint64_t headerOffset;
        bool zip64Sizes;
        DeflatedRun content;
    };

    void Put(std::string_view bytes);
    bool Reaches(std::uint64_t value) const { return value >= m_threshold; }

    Output m_output;
    std::uint64_t m_threshold;
    std::uint64_t m_offset = 0;
    std::vector<Entry> m_entries;
    bool m_open = false;
};

}  // namespace cupolith
