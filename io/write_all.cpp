/*
 * Carries transfers through to the last byte, going on after short counts and EINTR, and reports
 * failure as a returned errno. WriteBuffer gathers small pieces in front of WriteAll.
 */
#include "io/write_all.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "io/io_seams.h"

namespace cupolith {

namespace {

// At the file's own offset when `offset` is negative.
int WriteEvery(int fd, const char* data, std::size_t size, off_t offset) {
    while (size > 0) {
        // Room is asked for on each pass, so a limit can fall inside the data: with 60 bytes left,
        // a write of 100 puts out 60 and then returns ENOSPC.
        const std::size_t chunk = SeamsInForce::TakeRoom(size);
        if (chunk == 0) return ENOSPC;
        const ssize_t written = offset < 0 ? ::write(fd, data, chunk) : ::pwrite(fd, data, chunk, offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        if (offset >= 0) offset += written;
    }
    return 0;
}

}  // namespace

int WriteAll(int fd, const char* data, std::size_t size) { return WriteEvery(fd, data, size, -1); }

int WriteAllAt(int fd, const char* data, std::size_t size, std::uint64_t offset) {
    return WriteEvery(fd, data, size, static_cast<off_t>(offset));
}

int ReadAllAt(int fd, char* data, std::size_t size, std::uint64_t offset) {
    while (size > 0) {
        const ssize_t got = ::pread(fd, data, size, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        // A zero count is the end of the file; going on would loop forever, so a file that is too
        // short counts as an I/O error.
        if (got == 0) return EIO;
        data += got;
        size -= static_cast<std::size_t>(got);
        offset += static_cast<std::uint64_t>(got);
    }
    return 0;
}

int WriteBuffer::Append(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // A buffer filled exactly stays unwritten until more bytes come, so the last ones need a
        // Flush by the caller.
        if (m_used == m_capacity) {
            if (const int error = Flush(fd)) return error;
        }
        const std::size_t n = std::min(bytes.size(), m_capacity - m_used);
        std::memcpy(m_data.get() + m_used, bytes.data(), n);
        m_used += n;
        bytes.remove_prefix(n);
    }
    return 0;
}

int WriteBuffer::Flush(int fd) {
    const int error = WriteAll(fd, m_data.get(), m_used);
    // The buffer is emptied even after an error, so the returned errno is the only sign that its
    // bytes were not all written.
    m_used = 0;
    return error;
}

}  // namespace cupolith
