/*
 * Bytes pass through one buffer to a scratch descriptor, and a copy reads them back through the
 * same memory. Writing and copying share the descriptor's offset, so a copy rewinds first and ends
 * by seeking to the end. Errors surface as FileError through Fail.
 */
#include "output/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "output/file_error.h"

namespace cupolith {

namespace {

constexpr std::size_t kBufferSize = 1 << 18;

std::atomic<long long> g_failAfter{-1};

}  // namespace

void SpoolFile::InjectFailureAfter(long long bytes) { g_failAfter = bytes; }

// m_folder is computed from m_target, since the parameter has been moved from, so m_target must
// stay declared first.
SpoolFile::SpoolFile(std::filesystem::path target)
    : m_target(std::move(target)),
      m_folder(FindReplacedFile(m_target).path, m_target),
      m_buffer(kBufferSize, g_failAfter) {
    std::string name;
    m_fd = OpenTemporary(m_folder.fd(), 0600, name);
    if (m_fd < 0) Fail(errno);
    // A named one is unnamed at once: the open descriptor keeps the data.
    RemoveTemporary(m_folder.fd(), name);
}

SpoolFile::~SpoolFile() {
    if (m_fd >= 0) ::close(m_fd);
}

void SpoolFile::Fail(int error) const { throw FileError(m_target, std::strerror(error)); }

void SpoolFile::Write(std::string_view bytes) {
    // Counts bytes still in the buffer too, so this is the file's length only after a flush.
    m_size += bytes.size();
    if (const int error = m_buffer.Append(m_fd, bytes)) Fail(error);
}

void SpoolFile::CopyTo(OrderedSink& sink) {
    // Must precede the reads, which overwrite the buffer's memory and expect all m_size bytes in
    // the file.
    if (const int error = m_buffer.Flush(m_fd)) Fail(error);
    if (::lseek(m_fd, 0, SEEK_SET) < 0) Fail(errno);
    std::uint64_t left = m_size;
    while (left > 0) {
        const ssize_t got =
            ::read(m_fd, m_buffer.data(), static_cast<std::size_t>(std::min<std::uint64_t>(left, m_buffer.capacity())));
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (got == 0) Fail(EIO);  // shorter than what was written
        sink.Text(std::string_view(m_buffer.data(), static_cast<std::size_t>(got)));
        sink.StillWriting();
        left -= static_cast<std::uint64_t>(got);
    }
    // Further writes go on after what was copied.
    if (::lseek(m_fd, 0, SEEK_END) < 0) Fail(errno);
}

}  // namespace cupolith
