/*
 * Collects bytes in a one-megabyte buffer, spills them to a temporary file beside the target, and
 * renames that file over the target only in Commit. An open m_fd is the mark that the temporary
 * file is still to be cleaned up: a failed write and the destructor both go through Discard, which
 * closes and deletes it. After Commit or a failed write m_fd is -1, and further Write or Commit
 * calls throw.
 */
#include "output/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "output/file_error.h"
#include "output/write_all.h"

namespace cupolith {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;

std::atomic<long long> g_failAfter{-1};

std::string Reason(int error) { return std::strerror(error); }

// A bare file name has no parent path, so "dome.INC" gives "." and the temporary file still lands
// beside it.
std::filesystem::path FolderOf(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

void AtomicFile::InjectFailureAfter(long long bytes) { g_failAfter = bytes; }

AtomicFile::AtomicFile(std::filesystem::path target) : m_target(std::move(target)) {
    std::string pattern = (FolderOf(m_target) / ("." + m_target.filename().string() + ".XXXXXX")).string();
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) throw FileError(m_target, Reason(errno));
    m_temporary = pattern;
    // mkostemp makes the file private; give it the usual permissions.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(m_fd, 0666 & ~mask);
    m_buffer = new char[kBufferSize];
}

AtomicFile::~AtomicFile() {
    Discard();
    delete[] m_buffer;
}

void AtomicFile::Discard() noexcept {
    if (m_fd >= 0) {
        ::close(m_fd);
        m_fd = -1;
        ::unlink(m_temporary.c_str());
    }
}

// Takes the error as a value because the close and unlink inside Discard may change errno.
void AtomicFile::Fail(int error) {
    Discard();
    throw FileError(m_target, Reason(error));
}

void AtomicFile::Write(std::string_view bytes) {
    if (m_fd < 0) throw FileError(m_target, "the file is closed");
    while (!bytes.empty()) {
        // A buffer filled exactly to its end waits; it is flushed when another byte arrives or on
        // Commit.
        if (m_used == kBufferSize) Flush();
        const std::size_t n = std::min(bytes.size(), kBufferSize - m_used);
        std::memcpy(m_buffer + m_used, bytes.data(), n);
        m_used += n;
        bytes.remove_prefix(n);
    }
}

void AtomicFile::Flush() {
    if (const int error = WriteAll(m_fd, m_buffer, m_used, g_failAfter)) Fail(error);
    m_used = 0;
}

void AtomicFile::Commit() {
    if (m_fd < 0) throw FileError(m_target, "the file is closed");
    Flush();
    if (::fsync(m_fd) != 0 && errno != EINVAL) Fail(errno);
    if (::close(m_fd) != 0) {
        // Cleared although close failed, so that the destructor does not close the same descriptor
        // number again.
        m_fd = -1;
        const int error = errno;
        ::unlink(m_temporary.c_str());
        throw FileError(m_target, Reason(error));
    }
    m_fd = -1;
    if (::rename(m_temporary.c_str(), m_target.c_str()) != 0) {
        const int error = errno;
        ::unlink(m_temporary.c_str());
        throw FileError(m_target, Reason(error));
    }
}

}  // namespace cupolith
