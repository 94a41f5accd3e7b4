// A file that replaces its target only when it is complete, keeping what
// the user had: the bytes go to a file without a name in the target's
// folder, which takes the target's place on Commit(), synced first. Until
// then the previous target is untouched; a failure, an early destruction or
// a killed process leaves nothing behind.
//
// The target is the file a symbolic link leads to, so the link stays a
// link; the replaced file keeps its permission bits, and its owner and
// group where the process may set them; a new file gets the mode the umask
// gives. A target that is not a regular file (a device, a FIFO, a socket,
// a folder) is refused before anything is written.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "io/file_error.h"
#include "io/write_all.h"

namespace cupolith {

// The file system has less room than the file may take; nothing was written.
class NoRoomError : public FileError {
public:
    NoRoomError(std::filesystem::path path, std::uint64_t needed, std::uint64_t available);
    std::uint64_t needed() const { return m_needed; }
    std::uint64_t available() const { return m_available; }

private:
    std::uint64_t m_needed;
    std::uint64_t m_available;
};

// The bytes this process may still write on the file system of a folder
// (root may use the blocks kept back from others); nothing when unknown.
std::optional<std::uint64_t> FreeBytesIn(const std::filesystem::path& folder);

// "1234 bytes", with a rounded figure after it from a megabyte on.
std::string ByteCountText(std::uint64_t bytes);

// What a write to a path replaces: the path once every symbolic link is
// followed, and the file there if there is one. Throws FileError naming
// `path` for a link loop or a folder that cannot be looked into.
struct ReplacedFile {
    std::filesystem::path path;
    std::optional<struct stat> existing;
};
ReplacedFile FindReplacedFile(const std::filesystem::path& path);
// The same, and a file there that is not a regular file (a device, a FIFO,
// a socket, a folder) is refused with FileError: what AtomicFile checks
// first, for callers that check before any other work.
ReplacedFile FindReplaceableFile(const std::filesystem::path& path);

// The folder a file is or will be in, open for the *at calls, so that a
// change of the current folder meanwhile changes nothing.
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

// A file without a name in the folder: O_TMPFILE where the file system has
// it, else a file with a short name of the program's own, which `name`
// then holds and which a stop signal removes (RemoveNamedTemporaries).
// Returns the descriptor, or -1 with errno set.
int OpenTemporary(int folder, mode_t mode, std::string& name);
// Ends what OpenTemporary began for a named file: unlinks it and forgets
// it, with stop signals held meanwhile. Nothing for an unnamed one.
void RemoveTemporary(int folder, std::string& name) noexcept;

class AtomicFile {
public:
    // Finds the file to replace and refuses what cannot be replaced, checks
    // that `roomNeeded` bytes fit on its file system (NoRoomError), and
    // creates the temporary file; throws FileError naming the target.
    explicit AtomicFile(std::filesystem::path target, std::uint64_t roomNeeded = 0);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Buffered; throws FileError (disk full, I/O error).
    void Write(std::string_view bytes);
    void Write(const char* data, std::size_t size) { Write(std::string_view(data, size)); }

    // The bytes given to Write so far, buffered ones too.
    std::uint64_t written() const { return m_written; }

    // A stretch of the file written ahead of its place, from `offset` on
    // (past any byte Write will reach, or std::logic_error) in order, then
    // moved down by TakeAhead to follow what Write has written: for a part
    // whose bytes come before what precedes them is done (the 3MF's
    // triangles, which follow their vertices). Where files have holes, the
    // bytes go into the file itself and reach the disk as they come; else
    // into a scratch file beside it. Throws FileError.
    void WriteAhead(std::uint64_t offset, std::string_view bytes);
    // Where the file system can (ext4, XFS) and both ends fall on multiples
    // of kAheadAlignment, the room between is collapsed out of the file and
    // nothing is copied; else the stretch is copied down, `between` called
    // after each megabyte (it may throw, to cancel). Write goes on after it.
    void TakeAhead(const std::function<void()>& between = {});
    static constexpr std::uint64_t kAheadAlignment = 4096;

    // Flushes, syncs and puts the file in the target's place; throws
    // FileError, and the previous target is then as it was.
    void Commit();

    // The path as given, as messages and reports show it.
    const std::filesystem::path& target() const { return m_target; }
    // The file that is replaced: the target once its links are followed.
    const std::filesystem::path& replaced() const { return m_replaced; }

    // Tests make a write fail after this many more bytes reach the disk,
    // as a full disk would; negative (the default) never fails.
    static void InjectFailureAfter(long long bytes);
    // Tests put their own call in place of the fsync before the file takes
    // its place (nullptr: fsync again): to see that it comes, when, and
    // with what on the disk, or to fail it as a disk with an I/O error.
    using SyncCall = int (*)(int fd);
    static void InjectSync(SyncCall sync);
    // The same for the syncs on the file's own thread as it grows.
    static void InjectGrowingSync(SyncCall sync);
    // Tests make every file a named temporary one, as on a file system
    // without O_TMPFILE.
    static void InjectNoUnnamedFiles(bool named);
    // Tests make every file system one whose files have no holes, where a
    // stretch written ahead waits in a scratch file.
    static void InjectNoHoles(bool none);

    // For a signal handler about to end the process: removes the named
    // temporary files of the writes under way. Async-signal-safe.
    static void RemoveNamedTemporaries() noexcept;

private:
    AtomicFile(std::filesystem::path target, const ReplacedFile& replaced, std::uint64_t roomNeeded);
    [[noreturn]] void Fail(int error);
    void Discard() noexcept;
    void PutInPlace();
    void RequestSync();
    void CloseAhead() noexcept;

    std::filesystem::path m_target;
    std::filesystem::path m_replaced;
    bool m_targetExists = false;
    FolderHandle m_folder;
    std::string m_temporaryName;  // only where the file system has no O_TMPFILE
    int m_fd = -1;
    WriteBuffer m_buffer;
    std::uint64_t m_written = 0;  // bytes given to Write
    std::uint64_t m_synced = 0;   // bytes the last sync asked for had
    // The stretch written ahead: from m_aheadFrom (0: none) to m_aheadEnd,
    // and where the last sync asked for it.
    std::uint64_t m_aheadFrom = 0;
    std::uint64_t m_aheadEnd = 0;
    std::uint64_t m_aheadSynced = 0;
    int m_aheadFd = -1;  // the file itself, or a scratch file beside it
    class Syncer;
    std::unique_ptr<Syncer> m_syncer;
};

}  // namespace cupolith
