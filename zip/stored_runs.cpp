// RunDeflater where the build has no igzip (WebAssembly): every run is
// stored, in blocks of at most 65535 bytes, and ends with the empty stored
// block of a sync flush. The text it takes is the package's small parts;
// the model's lists go through ElementDeflater in every build.
#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "zip/raw_buffer.h"
#include "zip/run_crc.h"
#include "zip/zip_stream.h"

namespace cupolith {

namespace {

constexpr std::size_t kStoredMost = 65535;
constexpr std::size_t kStoredHeader = 5;  // the block's three bits, padded, and its two lengths

char* PutStoredBlock(char* out, const char* bytes, std::size_t count) {
    const auto length = static_cast<std::uint16_t>(count);
    const auto complement = static_cast<std::uint16_t>(~length);
    const unsigned char header[kStoredHeader] = {
        0, static_cast<unsigned char>(length & 0xFF), static_cast<unsigned char>(length >> 8),
        static_cast<unsigned char>(complement & 0xFF), static_cast<unsigned char>(complement >> 8)};
    std::memcpy(out, header, kStoredHeader);
    if (count > 0) std::memcpy(out + kStoredHeader, bytes, count);
    return out + kStoredHeader + count;
}

}  // namespace

struct RunDeflater::Stream {
    RawBuffer out;
};

RunDeflater::RunDeflater(int level) : m_stream(nullptr) {
    if (level < 1 || level > 3) throw std::logic_error("a deflate level other than 1, 2 or 3");
    m_stream = new Stream;
}

RunDeflater::~RunDeflater() { delete m_stream; }

RunDeflater::Deflated RunDeflater::Deflate(std::string_view raw) {
    const std::size_t blocks = (raw.size() + kStoredMost - 1) / kStoredMost;
    const std::size_t room = raw.size() + (blocks + 1) * kStoredHeader;
    char* const start = m_stream->out.Room(room);
    char* out = start;
    for (std::size_t k = 0; k < raw.size(); k += kStoredMost)
        out = PutStoredBlock(out, raw.data() + k, std::min(kStoredMost, raw.size() - k));
    out = PutStoredBlock(out, nullptr, 0);  // the sync flush
    Deflated deflated;
    deflated.bytes = std::string_view(start, static_cast<std::size_t>(out - start));
    if (deflated.bytes.size() > DeflatedBound(raw.size(), 1)) throw std::logic_error("a run stored past its bound");
    deflated.run.rawBytes = raw.size();
    deflated.run.deflatedBytes = deflated.bytes.size();
    deflated.run.crc = RunCrc(raw.data(), raw.size());
    return deflated;
}

}  // namespace cupolith
