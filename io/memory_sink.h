// The bytes of a file kept in memory, exactly as the file would hold them:
// for tests that only look at the bytes, and where there are no files to
// write (a web page). Skipped room would take memory, so it says it has no
// holes, and what waits goes to scratch memory of its own.
#pragma once

#include <string>

#include "io/byte_sink.h"

namespace cupolith {

class MemorySink : public ByteSink {
public:
    void Write(std::string_view bytes) override;
    std::uint64_t written() const override { return m_written; }
    bool HasHoles() const override { return false; }
    void WriteAt(std::uint64_t offset, std::string_view bytes) override;
    void ReadAt(std::uint64_t offset, std::span<char> out) override;
    bool Collapse(std::uint64_t length) override;
    void Adopt(std::uint64_t length) override;
    std::unique_ptr<ScratchSpace> OpenScratch() override;

    // Everything the sink holds, as a file closed now would.
    const std::string& bytes() const { return m_bytes; }
    std::string Take() { return std::move(m_bytes); }

private:
    std::string m_bytes;
    std::uint64_t m_written = 0;
};

}  // namespace cupolith
