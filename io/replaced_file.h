// What a write to a path replaces, found before anything is written: the
// file a chain of symbolic links leads to, so that the links stay links,
// and whether that is a file that may be replaced at all.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <optional>

namespace cupolith {

// The path once every symbolic link is followed, and the file there if
// there is one.
struct ReplacedFile {
    std::filesystem::path path;
    std::optional<struct stat> existing;
};

// Throws FileError naming `path` for a link loop or a folder that cannot
// be looked into.
ReplacedFile FindReplacedFile(const std::filesystem::path& path);
// The same, and a file there that is not a regular file (a device, a FIFO,
// a socket, a folder), or that the process may not write, is refused with
// FileError: what AtomicFile checks first, for callers that check before
// any other work.
ReplacedFile FindReplaceableFile(const std::filesystem::path& path);

// The folder a file is or will be in, open for the *at calls, so that a
// change of the current folder meanwhile changes nothing. Throws FileError
// naming `named`.
class FolderHandle {
public:
    FolderHandle(const std::filesystem::path& file, const std::filesystem::path& named);
    ~FolderHandle();
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    int fd() const { return m_fd; }

private:
    int m_fd = -1;
};

}  // namespace cupolith
