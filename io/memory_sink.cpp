/*
 * Models a file as one string plus m_written, the end of the sequential writes. WriteAt may put
 * bytes beyond that end, and later calls to Write, Collapse or Adopt overwrite them, cut them out
 * or take them in. Reads work on the whole string, whichever call put the bytes there.
 */
#include "io/memory_sink.h"

#include <cstring>
#include <stdexcept>

namespace cupolith {

namespace {

// Fills `out` from `bytes` at `offset`; past their end is a logic error,
// as a read of what was never written.
void CopyOut(const std::string& bytes, std::uint64_t offset, std::span<char> out) {
    // The offset is tested first so that the unsigned subtraction cannot wrap; adding offset and
    // size instead could overflow.
    if (offset > bytes.size() || out.size() > bytes.size() - offset)
        throw std::logic_error("a read past the bytes in memory");
    std::memcpy(out.data(), bytes.data() + offset, out.size());
}

class MemoryScratch : public ScratchSpace {
public:
    void Append(std::string_view bytes) override { m_bytes += bytes; }
    void ReadAt(std::uint64_t offset, std::span<char> out) override { CopyOut(m_bytes, offset, out); }

private:
    std::string m_bytes;
};

}  // namespace

void MemorySink::Write(std::string_view bytes) {
    if (m_written == m_bytes.size()) {
        m_bytes += bytes;
    } else {  // over what WriteAt put there, as in a file
        m_bytes.replace(static_cast<std::size_t>(m_written), bytes.size(), bytes);
    }
    m_written += bytes.size();
}

void MemorySink::WriteAt(std::uint64_t offset, std::string_view bytes) {
    if (offset < m_written) throw std::logic_error("a positioned write before the end of the written bytes");
    const auto at = static_cast<std::size_t>(offset);
    // A gap between the old end and `at` is filled with zero bytes, as a hole in a file reads.
    if (m_bytes.size() < at + bytes.size()) m_bytes.resize(at + bytes.size());
    m_bytes.replace(at, bytes.size(), bytes);
}

void MemorySink::ReadAt(std::uint64_t offset, std::span<char> out) { CopyOut(m_bytes, offset, out); }

bool MemorySink::Collapse(std::uint64_t length) {
    if (m_written + length > m_bytes.size()) throw std::logic_error("a collapse past the bytes in memory");
    // With 4 written, 10 held and a length of 3, the byte at 7 moves to 4 and 7 bytes remain.
    m_bytes.erase(static_cast<std::size_t>(m_written), static_cast<std::size_t>(length));
    return true;
}

void MemorySink::Adopt(std::uint64_t length) {
    m_written += length;
    m_bytes.resize(static_cast<std::size_t>(m_written));
}

std::unique_ptr<ScratchSpace> MemorySink::OpenScratch() { return std::make_unique<MemoryScratch>(); }

}  // namespace cupolith
