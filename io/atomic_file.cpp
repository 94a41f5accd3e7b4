#include "io/atomic_file.h"

#include <fcntl.h>
#if __has_include(<linux/magic.h>)
#include <linux/magic.h>
#endif
#include <sys/stat.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

#include "io/extended_attributes.h"
#include "io/file_error.h"
#include "io/growing_sync.h"
#include "io/io_seams.h"
#include "io/temporary_file.h"

namespace cupolith {

namespace {

constexpr std::size_t kBufferSize = 1 << 20;
// How much written data waits before a sync on the file's own thread puts
// it on the disk. Without one a file smaller than the kernel's dirty
// threshold reaches the disk only at the final fsync, after the last byte
// is computed. A hint to start the writeback (sync_file_range) was not
// enough: on a virtual disk that caches what it is given, the sync's flush
// of 47 MB still took 70 ms after writes paced over 220 ms with such hints,
// 135 ms without, and 22 ms with an fdatasync every 8 MiB meanwhile.
// Every 4 MiB halves what is left for the final sync: the million-cell
// solid's 47 MB 3MF, two sets of 7 runs each way, 293 -> 255 and 265 ->
// 258 ms (medians); its 200 MB STL no slower. A slow disk sets the pace
// either way: requests that come while a sync runs are served by one sync
// after it.
constexpr std::uint64_t kWritebackStep = std::uint64_t{4} << 20;

// File systems whose files may have holes: bytes written past a gap there
// take only their own room, and the gap nothing until written. Others (FAT
// above all) fill what a write skips. Without Linux's names of them (the
// web edition's node), none is taken to have holes.
bool FileSystemHasHoles(int fd) {
#if !defined(EXT4_SUPER_MAGIC)
    (void)fd;
    return false;
#else
    struct statfs system {};
    if (::fstatfs(fd, &system) != 0) return false;
    switch (static_cast<unsigned long>(system.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC: return true;
        default: return false;
    }
#endif
}

// Where an open folder is now, as the kernel names it; empty where it
// cannot tell (no /proc).
std::filesystem::path PlaceOf(int folder) {
    std::error_code error;
    std::filesystem::path place = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(folder), error);
    return error ? std::filesystem::path() : place;
}

// A file beside the target without a name, removed as soon as it is made
// where it needs one: it goes when it is closed.
class ScratchFile : public ScratchSpace {
public:
    ScratchFile(int folder, const std::filesystem::path& target) : m_target(target) {
        std::string name;
        m_fd = OpenTemporary(folder, 0600, name);
        if (m_fd < 0) throw FileError(m_target, ErrnoReason(errno));
        RemoveTemporary(folder, name);
    }
    ~ScratchFile() override { ::close(m_fd); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    void Append(std::string_view bytes) override {
        if (const int error = WriteAllAt(m_fd, bytes.data(), bytes.size(), m_size))
            throw FileError(m_target, ErrnoReason(error));
        m_size += bytes.size();
    }
    void ReadAt(std::uint64_t offset, std::span<char> out) override {
        if (const int error = ReadAllAt(m_fd, out.data(), out.size(), offset))
            throw FileError(m_target, ErrnoReason(error));
    }

private:
    std::filesystem::path m_target;
    int m_fd = -1;
    std::uint64_t m_size = 0;
};

}  // namespace

AtomicFile::AtomicFile(std::filesystem::path target, std::uint64_t roomNeeded)
    : AtomicFile(target, FindReplaceableFile(target), roomNeeded) {}

AtomicFile::AtomicFile(std::filesystem::path target, const ReplacedFile& replaced, std::uint64_t roomNeeded)
    : m_target(std::move(target)),
      m_replaced(replaced.path),
      m_targetExists(replaced.existing.has_value()),
      m_folder(replaced.path, m_target),
      m_folderPlace(PlaceOf(m_folder.fd())),
      m_buffer(kBufferSize) {
    const std::optional<struct stat>& existing = replaced.existing;
    CheckRoom(m_folder.fd(), roomNeeded, m_target);
    // A new file as any editor makes it: 0666 less the umask.
    m_fd = OpenTemporary(m_folder.fd(), 0666, m_temporaryName);
    if (m_fd < 0) throw FileError(m_target, ErrnoReason(errno));
    if (existing) {
        // Owner first: a change of owner clears the set-user-ID bits. A
        // user may not give a file away, so a refusal keeps the file his.
        if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
            [[maybe_unused]] const int refused = ::fchown(m_fd, existing->st_uid, existing->st_gid);
        }
        if (::fchmod(m_fd, existing->st_mode & 07777) != 0) Fail(errno);
        // After the mode: the access list sets the group bits it governs.
        if (const int error = CopyExtendedAttributes(m_replaced, m_fd)) Fail(error);
    }
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() noexcept {
    if (m_fd < 0) return;
    // Its thread is done with the descriptor before it is closed.
    m_syncer.reset();
    ::close(m_fd);
    m_fd = -1;
    RemoveTemporary(m_folder.fd(), m_temporaryName);
}

void AtomicFile::CheckOpen() const {
    if (m_fd < 0) throw FileError(m_target, "the file is closed");
}

void AtomicFile::Fail(int error) {
    Discard();
    throw FileError(m_target, ErrnoReason(error));
}

void AtomicFile::Flush() {
    if (const int error = m_buffer.Flush(m_fd)) Fail(error);
}

void AtomicFile::Write(std::string_view bytes) {
    CheckOpen();
    if (const int error = m_buffer.Append(m_fd, bytes)) Fail(error);
    m_written += bytes.size();
    // All but the buffer's last megabyte is with the kernel by now.
    if (m_written >= m_synced + kWritebackStep + kBufferSize) {
        RequestSync();
        m_synced = m_written - kBufferSize;
    }
}

void AtomicFile::RequestSync() {
    if (!m_syncer) m_syncer = std::make_unique<GrowingSync>(m_fd);
    m_syncer->Request();
}

bool AtomicFile::HasHoles() const {
    CheckOpen();
    return !SeamsInForce::Get().noHoles && FileSystemHasHoles(m_fd);
}

void AtomicFile::WriteAt(std::uint64_t offset, std::string_view bytes) {
    CheckOpen();
    if (offset < m_written) throw std::logic_error("a positioned write before the end of the written bytes");
    if (const int error = WriteAllAt(m_fd, bytes.data(), bytes.size(), offset)) Fail(error);
    m_positioned += bytes.size();
    if (m_positioned >= kWritebackStep) {
        RequestSync();
        m_positioned = 0;
    }
}

void AtomicFile::ReadAt(std::uint64_t offset, std::span<char> out) {
    CheckOpen();
    if (const int error = ReadAllAt(m_fd, out.data(), out.size(), offset)) Fail(error);
}

bool AtomicFile::Collapse(std::uint64_t length) {
    CheckOpen();
    if (length == 0) return true;
    Flush();
    // The collapse writes out what follows first, and leaves the file whole
    // whether it succeeds or not. Where the system has no such call (the
    // web edition's node), it fails as on a file system without it.
#if defined(FALLOC_FL_COLLAPSE_RANGE)
    return ::fallocate(m_fd, FALLOC_FL_COLLAPSE_RANGE, static_cast<off_t>(m_written), static_cast<off_t>(length)) == 0;
#else
    return false;
#endif
}

void AtomicFile::Adopt(std::uint64_t length) {
    CheckOpen();
    Flush();
    if (::ftruncate(m_fd, static_cast<off_t>(m_written + length)) != 0) Fail(errno);
    m_written += length;
    // Its positioned writes asked for their syncs as they came.
    m_synced = m_written;
    if (::lseek(m_fd, static_cast<off_t>(m_written), SEEK_SET) < 0) Fail(errno);
}

std::unique_ptr<ScratchSpace> AtomicFile::OpenScratch() {
    CheckOpen();
    return std::make_unique<ScratchFile>(m_folder.fd(), m_target);
}

std::filesystem::path AtomicFile::Commit() {
    CheckOpen();
    Flush();
    // On the disk before it takes the target's place: a crash just after
    // must find the new file whole or the old one, never an empty file.
    // While a sync of the growing file may still be under way: the two
    // overlap instead of waiting one for the other.
    const IoSeams::SyncCall sync = SeamsInForce::Get().sync;
    const int error = (sync != nullptr ? sync(m_fd) : ::fsync(m_fd)) == 0 || errno == EINVAL ? 0 : errno;
    if (m_syncer) {
        const int growing = m_syncer->Stop();
        m_syncer.reset();
        if (growing != 0) Fail(growing);
    }
    if (error != 0) Fail(error);
    PutInPlace();
    // The new name on the disk too; a folder that cannot be synced (opened
    // only as a path) is no failure of the file.
    ::fsync(m_folder.fd());
    // The file went where the folder is, which a user may have moved while
    // a long write went on.
    const std::filesystem::path place = PlaceOf(m_folder.fd());
    if (m_folderPlace.empty() || place.empty() || place == m_folderPlace) return m_target;
    return place / m_replaced.filename();
}

// A named temporary file is renamed over the target. An unnamed one gets
// the target's name by linkat, which cannot replace a name: a target that
// is there is replaced by linking under a temporary name, then renaming.
void AtomicFile::PutInPlace() {
    const int folder = m_folder.fd();
    const std::string name = m_replaced.filename().string();
    if (m_temporaryName.empty()) {
        char self[64];
        std::snprintf(self, sizeof self, "/proc/self/fd/%d", m_fd);
        auto link = [&](const std::string& as) {
            if (::linkat(AT_FDCWD, self, folder, as.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
            // Without /proc; needs the right to read past permissions.
            if (errno == ENOENT && ::linkat(m_fd, "", folder, as.c_str(), AT_EMPTY_PATH) == 0) return 0;
            return errno;
        };
        int error = m_targetExists ? EEXIST : link(name);
        if (error == EEXIST) error = MakeTemporaryEntry(folder, m_temporaryName, link);
        if (error != 0) Fail(error);
        if (m_temporaryName.empty()) {  // linked as the target itself
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
    if (const int error = RenameTemporary(folder, m_temporaryName, name)) Fail(error);
    ::close(m_fd);
    m_fd = -1;
}

std::filesystem::path ReplaceFile(const std::filesystem::path& target, std::string_view bytes) {
    AtomicFile file(target, bytes.size());
    file.Write(bytes);
    return file.Commit();
}

}  // namespace cupolith
