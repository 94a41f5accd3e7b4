#include "output/spool_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "output/file_error.h"
#include "output/write_all.h"

namespace cupolith {

namespace {

constexpr std::size_t kBufferSize = 1 << 18;

std::atomic<long long> g_failAfter{-1};

std::filesystem::path FolderOf(const std::filesystem::path& target) {
    std::filesystem::path folder = target.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

}  // namespace

void SpoolFile::InjectFailureAfter(long long bytes) { g_failAfter = bytes; }

SpoolFile::SpoolFile(std::filesystem::path target) : m_target(std::move(target)) {
    std::string name = ".";
    name += m_target.filename().string();
    name += ".part-XXXXXX";
    std::string pattern = (FolderOf(m_target) / name).string();
    m_fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (m_fd < 0) Fail(errno);
    // Unnamed from the start: the open descriptor keeps the data, and no
    // way out of the program (a crash included) can leave it in the folder.
    ::unlink(pattern.c_str());
    m_buffer = new char[kBufferSize];
}

SpoolFile::~SpoolFile() {
    if (m_fd >= 0) ::close(m_fd);
    delete[] m_buffer;
}

void SpoolFile::Fail(int error) const { throw FileError(m_target, std::strerror(error)); }

void SpoolFile::Write(std::string_view bytes) {
    m_size += bytes.size();
    while (!bytes.empty()) {
        if (m_used == kBufferSize) Flush();
        const std::size_t n = std::min(bytes.size(), kBufferSize - m_used);
        std::memcpy(m_buffer + m_used, bytes.data(), n);
        m_used += n;
        bytes.remove_prefix(n);
    }
}

void SpoolFile::Flush() {
    if (const int error = WriteAll(m_fd, m_buffer, m_used, g_failAfter)) Fail(error);
    m_used = 0;
}

void SpoolFile::CopyTo(const std::function<void(std::string_view)>& out) {
    Flush();
    if (::lseek(m_fd, 0, SEEK_SET) < 0) Fail(errno);
    std::uint64_t left = m_size;
    while (left > 0) {
        const ssize_t got =
            ::read(m_fd, m_buffer, static_cast<std::size_t>(std::min<std::uint64_t>(left, kBufferSize)));
        if (got < 0) {
            if (errno == EINTR) continue;
            Fail(errno);
        }
        if (got == 0) Fail(EIO);  // shorter than what was written
        out(std::string_view(m_buffer, static_cast<std::size_t>(got)));
        left -= static_cast<std::uint64_t>(got);
    }
    // Further writes go on after what was copied.
    if (::lseek(m_fd, 0, SEEK_END) < 0) Fail(errno);
}

}  // namespace cupolith
