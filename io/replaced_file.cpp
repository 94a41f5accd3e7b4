#include "io/replaced_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "io/file_error.h"

namespace cupolith {

namespace {

// As the kernel's own limit on links followed in one lookup.
constexpr int kMostLinks = 40;

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    std::filesystem::path folder = file.parent_path();
    return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a directory";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// The errno that keeps the process from writing the file, 0 when it may:
// by its effective ids, as the kernel opens a file for writing, so that
// root may replace what it may write, as cp does. A program being run
// (ETXTBSY) may still be replaced.
int WriteRefusal(const std::filesystem::path& file) {
    if (::faccessat(AT_FDCWD, file.c_str(), W_OK, AT_EACCESS) == 0) return 0;
    return errno == EACCES || errno == EPERM || errno == EROFS ? errno : 0;
}

}  // namespace

ReplacedFile FindReplaceableFile(const std::filesystem::path& path) {
    ReplacedFile replaced = FindReplacedFile(path);
    if (replaced.existing && !S_ISREG(replaced.existing->st_mode))
        throw FileError(path, "it is " + KindOf(replaced.existing->st_mode) + ", not a regular file");
    // A new file takes the name, so the folder alone would let any file be
    // replaced: one the user may not write is refused as `>` refuses it.
    if (replaced.existing) {
        if (const int refusal = WriteRefusal(replaced.path)) throw FileError(path, ErrnoReason(refusal));
    }
    return replaced;
}

ReplacedFile FindReplacedFile(const std::filesystem::path& path) {
    std::filesystem::path file = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0) {
            if (errno == ENOENT) return {file, std::nullopt};
            throw FileError(path, ErrnoReason(errno));
        }
        if (!S_ISLNK(st.st_mode)) return {file, st};
        if (links == kMostLinks) throw FileError(path, ErrnoReason(ELOOP));
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(file.c_str(), to.data(), to.size());
        if (length < 0) throw FileError(path, ErrnoReason(errno));
        to.resize(static_cast<std::size_t>(length));
        // A relative link is read from the link's own folder.
        const std::filesystem::path next(to);
        file = next.is_absolute() ? next : file.parent_path() / next;
    }
}

FolderHandle::FolderHandle(const std::filesystem::path& file, const std::filesystem::path& named) {
    const std::filesystem::path folder = FolderOf(file);
    m_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that may be written but not listed is still a folder.
    if (m_fd < 0 && errno == EACCES) m_fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0) throw FileError(named, ErrnoReason(errno));
}

FolderHandle::~FolderHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

}  // namespace cupolith
