#include "zip/zip_stream.h"

#if CUPOLITH_HAVE_ISAL
#include <isa-l/igzip_lib.h>
#endif

#include <algorithm>
#include <limits>
#include <new>
#include <stdexcept>
#include <vector>

#include "zip/raw_buffer.h"
#include "zip/run_crc.h"

namespace cupolith {

namespace {

constexpr std::uint32_t kLocalHeader = 0x04034b50;
constexpr std::uint32_t kDataDescriptor = 0x08074b50;
constexpr std::uint32_t kCentralHeader = 0x02014b50;
constexpr std::uint32_t kZip64End = 0x06064b50;
constexpr std::uint32_t kZip64Locator = 0x07064b50;
constexpr std::uint32_t kEnd = 0x06054b50;

constexpr std::uint16_t kZip64Extra = 0x0001;
constexpr std::uint16_t kDeflated = 8;
constexpr std::uint16_t kSizesInDescriptor = 1 << 3;  // general-purpose bit 3
// Versions 2.0 (deflate) and 4.5 (ZIP64) of the format; made on Unix, so
// that the mode below is an extracted file's.
constexpr std::uint16_t kVersionDeflate = 20;
constexpr std::uint16_t kVersionZip64 = 45;
constexpr std::uint16_t kMadeOnUnix = 3 << 8;
constexpr std::uint32_t kRegularFileMode = 0100644u << 16;
// 1 January 1980, 00:00, the first time MS-DOS dates hold.
constexpr std::uint16_t kFixedTime = 0;
constexpr std::uint16_t kFixedDate = (1 << 5) | 1;

constexpr std::uint32_t kMarker32 = 0xFFFFFFFF;
constexpr std::uint16_t kMarker16 = 0xFFFF;

// Sizes of the records, for the bound.
constexpr std::uint64_t kLocalBytes = 30 + 20;  // with a ZIP64 extra of both sizes
constexpr std::uint64_t kDescriptorBytes = 4 + 4 + 16;
constexpr std::uint64_t kCentralBytes = 46 + 28;   // with a ZIP64 extra of sizes and offset
constexpr std::uint64_t kEndBytes = 56 + 20 + 22;  // ZIP64 end, its locator, the end
// The final empty block of fixed codes (bit 1, type 01, end-of-block code).
constexpr char kFinalBlock[] = {0x03, 0x00};

// Bytes of the records, little-endian as ZIP is.
class Record {
public:
    Record& U16(std::uint16_t v) { return Bytes(v, 2); }
    Record& U32(std::uint32_t v) { return Bytes(v, 4); }
    Record& U64(std::uint64_t v) { return Bytes(v, 8); }
    Record& Text(std::string_view text) {
        m_bytes.append(text);
        return *this;
    }
    const std::string& bytes() const { return m_bytes; }

private:
    Record& Bytes(std::uint64_t v, int count) {
        for (int k = 0; k < count; ++k) m_bytes += static_cast<char>((v >> (8 * k)) & 0xFF);
        return *this;
    }
    std::string m_bytes;
};

}  // namespace

void DeflatedRun::Append(const DeflatedRun& next) {
    crc = JoinedCrc(crc, next.crc, next.rawBytes);
    rawBytes += next.rawBytes;
    deflatedBytes += next.deflatedBytes;
}

std::uint64_t DeflatedBound(std::uint64_t rawBytes, std::uint64_t runs) {
    // igzip writes what it cannot shrink as stored blocks, of 65535 bytes
    // at most and 5 bytes of header and lengths each, and ends each run with
    // the empty stored block of its flush (5 bytes, and the padding before
    // it). rawBytes / 2048 covers the first, 32 a run the rest.
    return Clamped(WideBytes{rawBytes} + rawBytes / 2048 + WideBytes{runs} * 32);
}

namespace {

// The shortest empty blocks for each length modulo 5: j fixed-code blocks
// (10 bits each) and the stored one that ends on a byte boundary (3 bits,
// the padding, 4 bytes of lengths) take ceil((10j + 3) / 8) + 4 bytes: 5,
// 6, 7 and 9 for j from 0 to 3, and no j gives a length 3 past a multiple
// of 5. Each stored block more adds 5 bytes.
constexpr int kFixedBlocks[5] = {0, 1, 2, -1, 3};
constexpr std::string_view kEmptyStored("\x00\x00\x00\xFF\xFF", 5);

std::uint64_t HeadBytes(int fixedBlocks) { return (10 * static_cast<std::uint64_t>(fixedBlocks) + 3 + 7) / 8; }

bool EmptyBlocksFit(std::uint64_t bytes) {
    const int fixed = kFixedBlocks[bytes % 5];
    return bytes == 0 || (fixed >= 0 && bytes >= HeadBytes(fixed) + 4);
}

}  // namespace

std::uint64_t EmptyBlocksToAlign(std::uint64_t offset, std::uint64_t alignment) {
    if (alignment < 16 || alignment % 5 != 1) throw std::logic_error("an alignment empty blocks cannot always reach");
    // Each multiple further adds 1 modulo 5: within three, one fits.
    std::uint64_t bytes = (alignment - offset % alignment) % alignment;
    while (!EmptyBlocksFit(bytes)) bytes += alignment;
    return bytes;
}

std::string EmptyBlocks(std::uint64_t bytes) {
    if (!EmptyBlocksFit(bytes)) throw std::logic_error("empty deflate blocks cannot make this length");
    std::string out;
    if (bytes == 0) return out;
    const int fixed = kFixedBlocks[bytes % 5];
    // Each fixed-code block: not final, type 1 (the bits 0, 1, 0), and the
    // end of block's code, seven zero bits. The stored block's three zero
    // bits and the padding follow, then its lengths.
    std::uint64_t bits = 0;
    for (int k = 0; k < fixed; ++k) bits |= std::uint64_t{1} << (10 * k + 1);
    for (std::uint64_t k = 0; k < HeadBytes(fixed); ++k) out.push_back(static_cast<char>(bits >> (8 * k) & 0xFF));
    out += kEmptyStored.substr(1);
    while (out.size() < bytes) out += kEmptyStored;
    return out;
}

std::uint64_t ZipFramingBound(std::uint64_t entries, std::uint64_t nameBytes) {
    const std::uint64_t perEntry = kLocalBytes + sizeof kFinalBlock + kDescriptorBytes + kCentralBytes;
    return Clamped(WideBytes{entries} * perEntry + WideBytes{nameBytes} * 2 + kEndBytes);
}

std::uint64_t ZipPackageBound(std::span<const ZipPart> parts) {
    WideBytes contents = 0;
    std::uint64_t names = 0;
    for (const ZipPart& part : parts) {
        contents += part.mostBytes;
        names += part.name.size();
    }
    return Clamped(WideBytes{ZipFramingBound(parts.size(), names)} + contents);
}

#if CUPOLITH_HAVE_ISAL
// ISA-L's igzip, not zlib, deflates the runs: at level 1 it deflates the
// model's XML some three times as fast a core (about 300 MB/s against 100
// MB/s, measured on a million cells), and like zlib it can end a run on a
// byte boundary without ending the stream (a sync flush).
//
// Matches are looked for in the last 256 bytes only: the XML repeats itself
// within a few elements, and near matches take shorter distance codes.
// Measured on a million cells, as fast as with the whole 32 kB window: the
// solid's model 5.1 : 1 against 4.5 : 1 (zlib's level 1: 4.4 : 1), the
// lattice's 6.7 : 1 against 5.7 : 1.
constexpr std::uint16_t kHistoryBits = 8;

struct RunDeflater::Stream {
    isal_zstream z{};
    std::vector<std::uint8_t> levelBuffer;
    int level = 1;
    RawBuffer out;
};

namespace {

// Levels 1 to 3: at level 0 igzip wrote more than DeflatedBound allows,
// for an empty run as for random bytes.
std::size_t LevelBufferBytes(int level) {
    switch (level) {
        case 1: return ISAL_DEF_LVL1_DEFAULT;
        case 2: return ISAL_DEF_LVL2_DEFAULT;
        case 3: return ISAL_DEF_LVL3_DEFAULT;
    }
    throw std::logic_error("a deflate level other than 1, 2 or 3");
}

}  // namespace

RunDeflater::RunDeflater(int level) : m_stream(new Stream) {
    m_stream->level = level;
    try {
        m_stream->levelBuffer.resize(LevelBufferBytes(level));
    } catch (...) {
        delete m_stream;
        throw;
    }
}

RunDeflater::~RunDeflater() { delete m_stream; }

RunDeflater::Deflated RunDeflater::Deflate(std::string_view raw) {
    isal_zstream& z = m_stream->z;
    // A fresh start: the run depends on nothing deflated before it. Raw
    // deflate (no header): the ZIP entry has none.
    isal_deflate_init(&z);
    z.level = static_cast<std::uint32_t>(m_stream->level);
    z.level_buf = m_stream->levelBuffer.data();
    z.level_buf_size = static_cast<std::uint32_t>(m_stream->levelBuffer.size());
    z.gzip_flag = IGZIP_DEFLATE;
    z.flush = SYNC_FLUSH;
    z.end_of_stream = 0;
    z.hist_bits = kHistoryBits;
    if (raw.size() > std::numeric_limits<std::uint32_t>::max()) throw std::logic_error("a run too long for igzip");
    const std::size_t room = static_cast<std::size_t>(DeflatedBound(raw.size(), 1));
    if (room > std::numeric_limits<std::uint32_t>::max()) throw std::logic_error("a run too long for igzip");
    RawBuffer& out = m_stream->out;
    z.next_in = reinterpret_cast<std::uint8_t*>(const_cast<char*>(raw.data()));
    z.avail_in = static_cast<std::uint32_t>(raw.size());
    z.next_out = reinterpret_cast<std::uint8_t*>(out.Room(room));
    z.avail_out = static_cast<std::uint32_t>(room);
    // The room is the bound: a run that does not fit is a fault, not a
    // reason to grow.
    if (isal_deflate(&z) != COMP_OK || z.avail_in != 0 || z.avail_out == 0)
        throw std::logic_error("igzip could not deflate a run within its bound");
    Deflated deflated;
    deflated.bytes = std::string_view(out.data(), room - z.avail_out);
    deflated.run.rawBytes = raw.size();
    deflated.run.deflatedBytes = deflated.bytes.size();
    deflated.run.crc = RunCrc(raw.data(), raw.size());
    return deflated;
}
#endif

DeflatedRun RunDeflater::Deflate(std::string_view raw, std::string& out) {
    const Deflated deflated = Deflate(raw);
    out.assign(deflated.bytes);
    return deflated.run;
}

ZipStream::ZipStream(Output output, std::uint64_t zip64Threshold)
    : m_output(std::move(output)), m_threshold(zip64Threshold) {}

void ZipStream::Put(std::string_view bytes) {
    m_output(bytes);
    m_offset += bytes.size();
}

void ZipStream::Begin(std::string_view name, std::uint64_t mostBytes) {
    if (m_open) throw std::logic_error("a ZIP entry begun inside another");
    const bool zip64Sizes = Reaches(mostBytes);
    m_entries.push_back({std::string(name), m_offset, zip64Sizes, {}});
    m_open = true;
    const bool zip64 = zip64Sizes || Reaches(m_offset);
    Record local;
    local.U32(kLocalHeader)
        .U16(zip64 ? kVersionZip64 : kVersionDeflate)
        .U16(kSizesInDescriptor)
        .U16(kDeflated)
        .U16(kFixedTime)
        .U16(kFixedDate)
        .U32(0)  // the CRC and the sizes follow the content
        .U32(zip64Sizes ? kMarker32 : 0)
        .U32(zip64Sizes ? kMarker32 : 0)
        .U16(static_cast<std::uint16_t>(name.size()))
        .U16(zip64Sizes ? 20 : 0)
        .Text(name);
    // Readers take the descriptor's sizes as 64-bit ones when the local
    // header has this extra field.
    if (zip64Sizes) local.U16(kZip64Extra).U16(16).U64(0).U64(0);
    Put(local.bytes());
}

void ZipStream::Write(std::string_view deflated, const DeflatedRun& run) {
    if (deflated.size() != run.deflatedBytes) throw std::logic_error("a deflated run of another size than told");
    Put(deflated);
    m_entries.back().content.Append(run);
}

void ZipStream::WroteDirectly(const DeflatedRun& run) {
    m_offset += run.deflatedBytes;
    m_entries.back().content.Append(run);
}

void ZipStream::End() {
    if (!m_open) throw std::logic_error("a ZIP entry ended without a beginning");
    Entry& entry = m_entries.back();
    Put({kFinalBlock, sizeof kFinalBlock});
    entry.content.deflatedBytes += sizeof kFinalBlock;
    m_open = false;
    const DeflatedRun& c = entry.content;
    if (!entry.zip64Sizes && (Reaches(c.rawBytes) || Reaches(c.deflatedBytes)))
        throw std::logic_error("a ZIP entry larger than it was begun for");
    Record descriptor;
    descriptor.U32(kDataDescriptor).U32(c.crc);
    if (entry.zip64Sizes)
        descriptor.U64(c.deflatedBytes).U64(c.rawBytes);
    else
        descriptor.U32(static_cast<std::uint32_t>(c.deflatedBytes)).U32(static_cast<std::uint32_t>(c.rawBytes));
    Put(descriptor.bytes());
}

void ZipStream::Add(std::string_view name, std::string_view content, RunDeflater& deflater) {
    Begin(name, DeflatedBound(content.size(), 1));
    std::string deflated;
    const DeflatedRun run = deflater.Deflate(content, deflated);
    Write(deflated, run);
    End();
}

void ZipStream::Finish() {
    if (m_open) throw std::logic_error("a ZIP archive finished inside an entry");
    const std::uint64_t directoryOffset = m_offset;
    for (const Entry& entry : m_entries) {
        const bool zip64Offset = Reaches(entry.headerOffset);
        const bool zip64 = entry.zip64Sizes || zip64Offset;
        Record extra;
        if (entry.zip64Sizes) extra.U64(entry.content.rawBytes).U64(entry.content.deflatedBytes);
        if (zip64Offset) extra.U64(entry.headerOffset);
        const std::string& fields = extra.bytes();
        Record central;
        central.U32(kCentralHeader)
            .U16(kMadeOnUnix | kVersionZip64)
            .U16(zip64 ? kVersionZip64 : kVersionDeflate)
            .U16(kSizesInDescriptor)
            .U16(kDeflated)
            .U16(kFixedTime)
            .U16(kFixedDate)
            .U32(entry.content.crc)
            .U32(entry.zip64Sizes ? kMarker32 : static_cast<std::uint32_t>(entry.content.deflatedBytes))
            .U32(entry.zip64Sizes ? kMarker32 : static_cast<std::uint32_t>(entry.content.rawBytes))
            .U16(static_cast<std::uint16_t>(entry.name.size()))
            .U16(static_cast<std::uint16_t>(fields.empty() ? 0 : 4 + fields.size()))
            .U16(0)  // comment
            .U16(0)  // disk
            .U16(0)  // internal attributes
            .U32(kRegularFileMode)
            .U32(zip64Offset ? kMarker32 : static_cast<std::uint32_t>(entry.headerOffset))
            .Text(entry.name);
        if (!fields.empty()) central.U16(kZip64Extra).U16(static_cast<std::uint16_t>(fields.size())).Text(fields);
        Put(central.bytes());
    }
    const std::uint64_t directorySize = m_offset - directoryOffset;
    const std::uint64_t entries = m_entries.size();
    const bool manyEntries = entries >= std::min<std::uint64_t>(m_threshold, kMarker16);
    const bool zip64Size = Reaches(directorySize);
    const bool zip64Offset = Reaches(directoryOffset);
    if (manyEntries || zip64Size || zip64Offset) {
        const std::uint64_t zip64EndOffset = m_offset;
        Record zip64End;
        zip64End.U32(kZip64End)
            .U64(56 - 12)  // the record's size after this field
            .U16(kMadeOnUnix | kVersionZip64)
            .U16(kVersionZip64)
            .U32(0)  // this disk
            .U32(0)  // the directory's disk
            .U64(entries)
            .U64(entries)
            .U64(directorySize)
            .U64(directoryOffset);
        zip64End.U32(kZip64Locator).U32(0).U64(zip64EndOffset).U32(1);
        Put(zip64End.bytes());
    }
    Record end;
    end.U32(kEnd)
        .U16(0)
        .U16(0)
        .U16(manyEntries ? kMarker16 : static_cast<std::uint16_t>(entries))
        .U16(manyEntries ? kMarker16 : static_cast<std::uint16_t>(entries))
        .U32(zip64Size ? kMarker32 : static_cast<std::uint32_t>(directorySize))
        .U32(zip64Offset ? kMarker32 : static_cast<std::uint32_t>(directoryOffset))
        .U16(0);  // comment
    Put(end.bytes());
}

}  // namespace cupolith
