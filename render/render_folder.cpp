#include "render/render_folder.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/file_error.h"

namespace cupolith {

namespace {

// mkdtemp's part of a render folder's name.
constexpr std::size_t kRandomLength = 6;

// Locks the folder's lock file for as long as the descriptor is open, then
// writes the process's id in it: a lock file with text in it is held by a
// live render or left by a dead one, an empty one may be in the making.
// -1 where the file system takes no lock: the folder is then never taken
// for abandoned.
int HoldLock(const std::filesystem::path& folder) {
    const std::filesystem::path path = folder / kRenderLockName;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX) != 0) {
        ::close(fd);
        return -1;
    }
    // Held even when the id cannot be written: no live folder may look
    // abandoned.
    const std::string id = std::to_string(::getpid()) + "\n";
    [[maybe_unused]] const ssize_t written = ::write(fd, id.data(), id.size());
    return fd;
}

// A folder of this user's whose lock file has text and a free lock: its
// render ended without removing it.
bool IsAbandoned(const std::filesystem::path& folder) {
    struct stat info {};
    if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::geteuid()) return false;
    const std::filesystem::path lock = folder / kRenderLockName;
    const int fd = ::open(lock.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    char first = 0;
    const bool abandoned = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                           ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::pread(fd, &first, 1, 0) == 1;
    // No render takes up a folder whose own render is gone: the lock can
    // be let go before the folder is removed.
    ::close(fd);
    return abandoned;
}

}  // namespace

void RemoveAbandonedRenderFolders(const std::filesystem::path& temporary) {
    std::error_code error;
    std::filesystem::directory_iterator entry(temporary, error);
    for (; !error && entry != std::filesystem::directory_iterator(); entry.increment(error)) {
        const std::string name = entry->path().filename().string();
        if (name.size() != kRenderFolderStem.size() + kRandomLength || !name.starts_with(kRenderFolderStem)) continue;
        if (IsAbandoned(entry->path())) {
            std::error_code ignored;
            std::filesystem::remove_all(entry->path(), ignored);
        }
    }
}

std::filesystem::path TemporaryFolder() {
    const char* variable = std::getenv("TMPDIR");
    return variable != nullptr && *variable != '\0' ? variable : "/tmp";
}

RenderFolder::RenderFolder() {
    std::string pattern = (TemporaryFolder() / "cupolith-render-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw FileError("create", pattern, std::strerror(errno));
    }
    m_path = pattern;
    m_lock = HoldLock(m_path);
    RemoveAbandonedRenderFolders(m_path.parent_path());
}

RenderFolder::~RenderFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    if (m_lock >= 0) ::close(m_lock);
}

}  // namespace cupolith
