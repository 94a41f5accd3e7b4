// A file that replaces its target only when it is complete, keeping what
// the user had: the bytes go to a file without a name in the target's
// folder, which takes the target's place on Commit(), synced first. Until
// then the previous target is untouched; a failure, an early destruction or
// a killed process leaves nothing behind.
//
// The target is the file a symbolic link leads to, so the link stays a
// link; the replaced file keeps its permission bits, its extended
// attributes and access list, and its owner and group, where the process
// may set them; a new file gets the mode the umask gives. A new file takes
// the name: hard links to the replaced one keep its old bytes. A target
// that is not a regular file (a device, a FIFO, a socket, a folder), or
// that the process may not write, is refused before anything is written.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "io/byte_sink.h"
#include "io/free_space.h"
#include "io/replaced_file.h"
#include "io/write_all.h"

namespace cupolith {

class GrowingSync;

class AtomicFile : public ByteSink {
public:
    // Finds the file to replace and refuses what cannot be replaced, checks
    // that `roomNeeded` bytes fit on its file system (NoRoomError), and
    // creates the temporary file; throws FileError naming the target.
    explicit AtomicFile(std::filesystem::path target, std::uint64_t roomNeeded = 0);
    ~AtomicFile() override;
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // Buffered; throws FileError (disk full, I/O error).
    void Write(std::string_view bytes) override;
    std::uint64_t written() const override { return m_written; }

    // Holes where the file system has them (ext4, XFS, Btrfs, tmpfs), and
    // the collapse where it can (ext4, XFS: both ends on multiples of its
    // block). Positioned writes reach the disk as they come; the scratch
    // room is a file beside the target that has no name.
    bool HasHoles() const override;
    void WriteAt(std::uint64_t offset, std::string_view bytes) override;
    void ReadAt(std::uint64_t offset, std::span<char> out) override;
    bool Collapse(std::uint64_t length) override;
    void Adopt(std::uint64_t length) override;
    std::unique_ptr<ScratchSpace> OpenScratch() override;

    // Flushes, syncs and puts the file in the target's place; throws
    // FileError, and the previous target is then as it was. Returns the
    // path the file has now, as reports show it: the target as given, or,
    // when its folder was moved or renamed meanwhile, the file in the
    // folder's new place.
    std::filesystem::path Commit();

    // The path as given, as messages and reports show it.
    const std::filesystem::path& target() const { return m_target; }
    // The file that is replaced: the target once its links are followed.
    const std::filesystem::path& replaced() const { return m_replaced; }

private:
    AtomicFile(std::filesystem::path target, const ReplacedFile& replaced, std::uint64_t roomNeeded);
    void CheckOpen() const;
    [[noreturn]] void Fail(int error);
    void Flush();
    void Discard() noexcept;
    void PutInPlace();
    void RequestSync();

    std::filesystem::path m_target;
    std::filesystem::path m_replaced;
    bool m_targetExists = false;
    FolderHandle m_folder;
    std::filesystem::path m_folderPlace;  // where the folder was when opened
    std::string m_temporaryName;          // only where the file system has no O_TMPFILE
    int m_fd = -1;
    WriteBuffer m_buffer;
    std::uint64_t m_written = 0;     // bytes given to Write
    std::uint64_t m_synced = 0;      // bytes the last sync asked for had
    std::uint64_t m_positioned = 0;  // bytes WriteAt wrote since it asked for a sync
    std::unique_ptr<GrowingSync> m_syncer;
};

// `bytes` as the whole file at `target`, with room for them checked
// first, replacing it only once complete; throws as AtomicFile does, and
// returns the file's path as Commit() does.
std::filesystem::path ReplaceFile(const std::filesystem::path& target, std::string_view bytes);

}  // namespace cupolith
