#include "io/atomic_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <thread>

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
// As the kernel's own limit on links followed in one lookup.
constexpr int kMostLinks = 40;

std::atomic<long long> g_failAfter{-1};
std::atomic<AtomicFile::SyncCall> g_sync{nullptr};
std::atomic<AtomicFile::SyncCall> g_growingSync{nullptr};
std::atomic<bool> g_namedOnly{false};
std::atomic<bool> g_noHoles{false};

// File systems whose files may have holes: a stretch written ahead there
// takes only its own room, and the room before it nothing until written.
// Others (FAT above all) fill what a write skips.
bool HasHoles(int fd) {
    struct statfs system {};
    if (::fstatfs(fd, &system) != 0) return false;
    switch (static_cast<unsigned long>(system.f_type)) {
        case EXT4_SUPER_MAGIC:  // ext2 and ext3 too
        case XFS_SUPER_MAGIC:
        case BTRFS_SUPER_MAGIC:
        case TMPFS_MAGIC: return true;
        default: return false;
    }
}

std::string Reason(int error) { return std::strerror(error); }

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

// Stop signals held while a named temporary file and its entry in the
// table below are made or ended together, so that a handler never finds
// one without the other.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &m_before);
    }
    ~SignalsHeld() { pthread_sigmask(SIG_SETMASK, &m_before, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_before;
};

// The named temporary files that exist now, for a signal handler: plain
// memory and atomics only, read without a lock.
constexpr std::size_t kNameRoom = 32;
struct PendingName {
    std::atomic<int> folder{-1};  // -1: the slot is free
    char name[kNameRoom] = {};
};
std::array<PendingName, 16> g_pending;
static_assert(std::atomic<int>::is_always_lock_free);

void Remember(int folder, const std::string& name) {
    for (PendingName& slot : g_pending) {
        int expected = -1;
        // -2 claims the slot while its name is filled in.
        if (!slot.folder.compare_exchange_strong(expected, -2)) continue;
        std::snprintf(slot.name, kNameRoom, "%s", name.c_str());
        slot.folder = folder;
        return;
    }
    // More writes at once than slots: the file is still removed on every
    // way out but a signal.
}

void Forget(int folder, const std::string& name) {
    for (PendingName& slot : g_pending) {
        if (slot.folder == folder && name == slot.name) {
            slot.folder = -1;
            return;
        }
    }
}

// ".cupolith-" and six characters: short, so that the longest name the
// file system takes for the target is no limit here.
std::string TemporaryName() {
    static std::atomic<unsigned> counter{0};
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    std::uint64_t mix = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(::getpid()) << 20) ^
                        (std::uint64_t{counter++} * 0x9E3779B97F4A7C15ull);
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::string name = ".cupolith-";
    for (int i = 0; i < 6; ++i) {
        name += kLetters[mix % 62];
        mix = mix / 62 + 0x2545F4914F6CDD1Dull * (i + 1);
    }
    return name;
}

// Makes a new name in the folder with `make` (which returns 0 or errno,
// EEXIST for a name taken), remembered for the signal handler. Returns 0 or
// errno; `name` holds the name made.
template <typename Make>
int MakeNamed(int folder, std::string& name, Make make) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        SignalsHeld held;
        name = TemporaryName();
        // Remembered first: a handler on another thread finds the file as
        // soon as it is there.
        Remember(folder, name);
        const int error = make(name);
        if (error == 0) return 0;
        Forget(folder, name);
        if (error == EEXIST) continue;
        name.clear();
        return error;
    }
    name.clear();
    return EEXIST;
}

std::uint64_t Available(const struct statvfs& disk) {
    const std::uint64_t blocks = ::geteuid() == 0 ? disk.f_bfree : disk.f_bavail;
    return blocks * disk.f_frsize;
}

bool LacksUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

}  // namespace

NoRoomError::NoRoomError(std::filesystem::path path, std::uint64_t needed, std::uint64_t available)
    : FileError(std::move(path), "it may take up to " + ByteCountText(needed) + " and its file system has " +
                                     ByteCountText(available) + " free"),
      m_needed(needed),
      m_available(available) {}

std::optional<std::uint64_t> FreeBytesIn(const std::filesystem::path& folder) {
    struct statvfs disk {};
    if (::statvfs(folder.c_str(), &disk) != 0) return std::nullopt;
    return Available(disk);
}

std::string ByteCountText(std::uint64_t bytes) {
    std::string text = std::to_string(bytes) + (bytes == 1 ? " byte" : " bytes");
    static constexpr const char* kUnits[] = {"MB", "GB", "TB", "PB", "EB"};
    if (bytes < 1'000'000) return text;
    double value = static_cast<double>(bytes) / 1e6;
    std::size_t unit = 0;
    while (value >= 1000 && unit + 1 < std::size(kUnits)) {
        value /= 1000;
        ++unit;
    }
    char rounded[32];
    std::snprintf(rounded, sizeof rounded, " (%.1f %s)", value, kUnits[unit]);
    return text + rounded;
}

ReplacedFile FindReplaceableFile(const std::filesystem::path& path) {
    ReplacedFile replaced = FindReplacedFile(path);
    if (replaced.existing && !S_ISREG(replaced.existing->st_mode))
        throw FileError(path, "it is " + KindOf(replaced.existing->st_mode) + ", not a regular file");
    return replaced;
}

ReplacedFile FindReplacedFile(const std::filesystem::path& path) {
    std::filesystem::path file = path;
    for (int links = 0;; ++links) {
        struct stat st {};
        if (::lstat(file.c_str(), &st) != 0) {
            if (errno == ENOENT) return {file, std::nullopt};
            throw FileError(path, Reason(errno));
        }
        if (!S_ISLNK(st.st_mode)) return {file, st};
        if (links == kMostLinks) throw FileError(path, Reason(ELOOP));
        std::string to(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
        const ssize_t length = ::readlink(file.c_str(), to.data(), to.size());
        if (length < 0) throw FileError(path, Reason(errno));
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
    if (m_fd < 0) throw FileError(named, Reason(errno));
}

FolderHandle::~FolderHandle() {
    if (m_fd >= 0) ::close(m_fd);
}

int OpenTemporary(int folder, mode_t mode, std::string& name) {
    name.clear();
    if (!g_namedOnly) {
        const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0 || !LacksUnnamedFiles(errno)) return fd;
    }
    int fd = -1;
    const int error = MakeNamed(folder, name, [&](const std::string& candidate) {
        fd = ::openat(folder, candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
        return fd < 0 ? errno : 0;
    });
    errno = error;
    return error == 0 ? fd : -1;
}

void RemoveTemporary(int folder, std::string& name) noexcept {
    if (name.empty()) return;
    SignalsHeld held;
    ::unlinkat(folder, name.c_str(), 0);
    Forget(folder, name);
    name.clear();
}

void AtomicFile::InjectFailureAfter(long long bytes) { g_failAfter = bytes; }
void AtomicFile::InjectSync(SyncCall sync) { g_sync = sync; }
void AtomicFile::InjectGrowingSync(SyncCall sync) { g_growingSync = sync; }
void AtomicFile::InjectNoUnnamedFiles(bool named) { g_namedOnly = named; }
void AtomicFile::InjectNoHoles(bool none) { g_noHoles = none; }

void AtomicFile::RemoveNamedTemporaries() noexcept {
    for (PendingName& slot : g_pending) {
        const int folder = slot.folder.load();
        if (folder >= 0) ::unlinkat(folder, slot.name, 0);
    }
}

// Syncs a file on a thread of its own while it is written, so that the
// disk takes the bytes as they come and the final fsync finds little left.
// The thread starts at the first request: a small file never has one.
class AtomicFile::Syncer {
public:
    explicit Syncer(int fd) : m_fd(fd) {}
    ~Syncer() { Stop(); }
    Syncer(const Syncer&) = delete;
    Syncer& operator=(const Syncer&) = delete;

    // A sync of what the file has been given so far, unless one is waiting.
    void Request() {
        {
            std::lock_guard lock(m_mutex);
            m_requested = true;
            if (!m_thread.joinable()) {
                try {
                    m_thread = std::thread([this] { Loop(); });
                } catch (const std::system_error&) {
                    return;  // no thread: the final fsync does it all
                }
            }
        }
        m_wake.notify_one();
    }

    // Waits for the syncs asked for, and ends the thread; returns the first
    // error a sync met, or 0. A sync that failed took the error from the
    // file, and a later fsync would not see it again.
    int Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_one();
        if (m_thread.joinable()) m_thread.join();
        return m_error;
    }

private:
    void Loop() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stop || m_requested; });
            // A request is served even when Stop comes first: every one
            // asked for is made, and its error seen.
            if (!m_requested) return;
            m_requested = false;
            lock.unlock();
            const SyncCall sync = g_growingSync.load();
            const int error = (sync != nullptr ? sync(m_fd) : ::fdatasync(m_fd)) == 0 ? 0 : errno;
            lock.lock();
            // Some files cannot be synced (EINVAL); Commit skips them too.
            if (error != 0 && error != EINVAL && m_error == 0) m_error = error;
        }
    }

    const int m_fd;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stop = false;
    int m_error = 0;
};

AtomicFile::AtomicFile(std::filesystem::path target, std::uint64_t roomNeeded)
    : AtomicFile(target, FindReplaceableFile(target), roomNeeded) {}

AtomicFile::AtomicFile(std::filesystem::path target, const ReplacedFile& replaced, std::uint64_t roomNeeded)
    : m_target(std::move(target)),
      m_replaced(replaced.path),
      m_targetExists(replaced.existing.has_value()),
      m_folder(replaced.path, m_target),
      m_buffer(kBufferSize, g_failAfter) {
    const std::optional<struct stat>& existing = replaced.existing;
    if (roomNeeded > 0) {
        struct statvfs disk {};
        if (::fstatvfs(m_folder.fd(), &disk) == 0 && roomNeeded > Available(disk))
            throw NoRoomError(m_target, roomNeeded, Available(disk));
    }
    // A new file as any editor makes it: 0666 less the umask.
    m_fd = OpenTemporary(m_folder.fd(), 0666, m_temporaryName);
    if (m_fd < 0) throw FileError(m_target, Reason(errno));
    if (existing) {
        // Owner first: a change of owner clears the set-user-ID bits. A
        // user may not give a file away, so a refusal keeps the file his.
        if (existing->st_uid != ::geteuid() || existing->st_gid != ::getegid()) {
            [[maybe_unused]] const int refused = ::fchown(m_fd, existing->st_uid, existing->st_gid);
        }
        if (::fchmod(m_fd, existing->st_mode & 07777) != 0) Fail(errno);
    }
}

AtomicFile::~AtomicFile() { Discard(); }

void AtomicFile::Discard() noexcept {
    if (m_fd < 0) return;
    // Its thread is done with the descriptor before it is closed.
    m_syncer.reset();
    CloseAhead();
    ::close(m_fd);
    m_fd = -1;
    RemoveTemporary(m_folder.fd(), m_temporaryName);
}

void AtomicFile::Fail(int error) {
    Discard();
    throw FileError(m_target, Reason(error));
}

void AtomicFile::Write(std::string_view bytes) {
    if (m_fd < 0) throw FileError(m_target, "the file is closed");
    if (m_aheadFrom != 0 && m_written + bytes.size() > m_aheadFrom)
        throw std::logic_error("a file's bytes ran into the stretch written ahead of them");
    if (const int error = m_buffer.Append(m_fd, bytes)) Fail(error);
    m_written += bytes.size();
    // All but the buffer's last megabyte is with the kernel by now.
    if (m_written >= m_synced + kWritebackStep + kBufferSize) {
        RequestSync();
        m_synced = m_written - kBufferSize;
    }
}

void AtomicFile::RequestSync() {
    if (!m_syncer) m_syncer = std::make_unique<Syncer>(m_fd);
    m_syncer->Request();
}

void AtomicFile::WriteAhead(std::uint64_t offset, std::string_view bytes) {
    if (m_fd < 0) throw FileError(m_target, "the file is closed");
    if (m_aheadFrom == 0) {
        if (offset == 0 || offset < m_written) throw std::logic_error("a stretch ahead that is not ahead");
        m_aheadFrom = m_aheadEnd = m_aheadSynced = offset;
        if (!g_noHoles && HasHoles(m_fd)) {
            m_aheadFd = m_fd;
        } else {
            // Where a file has no holes (FAT zeroes what it skips), the
            // stretch waits in a scratch file beside it.
            std::string name;
            m_aheadFd = OpenTemporary(m_folder.fd(), 0600, name);
            if (m_aheadFd < 0) Fail(errno);
            RemoveTemporary(m_folder.fd(), name);
        }
    }
    if (offset != m_aheadEnd) throw std::logic_error("a stretch ahead written out of order");
    const bool inFile = m_aheadFd == m_fd;
    const std::uint64_t at = inFile ? offset : offset - m_aheadFrom;
    if (const int error = WriteAllAt(m_aheadFd, bytes.data(), bytes.size(), at, g_failAfter)) Fail(error);
    m_aheadEnd += bytes.size();
    if (inFile && m_aheadEnd >= m_aheadSynced + kWritebackStep) {
        RequestSync();
        m_aheadSynced = m_aheadEnd;
    }
}

void AtomicFile::TakeAhead(const std::function<void()>& between) {
    if (m_fd < 0) throw FileError(m_target, "the file is closed");
    if (m_aheadFrom == 0) return;
    if (const int error = m_buffer.Flush(m_fd)) Fail(error);
    const bool inFile = m_aheadFd == m_fd;
    const std::uint64_t length = m_aheadEnd - m_aheadFrom;
    const std::uint64_t from = inFile ? m_aheadFrom : 0;
    m_aheadFrom = 0;
    // The collapse writes the stretch out first, and leaves the file whole
    // whether it succeeds or not.
    const bool collapsed = inFile && length > 0 && m_written % kAheadAlignment == 0 && from % kAheadAlignment == 0 &&
                           ::fallocate(m_fd, FALLOC_FL_COLLAPSE_RANGE, static_cast<off_t>(m_written),
                                       static_cast<off_t>(from - m_written)) == 0;
    if (!collapsed) {
        // Downwards a buffer at a time: a read never meets what was written.
        for (std::uint64_t done = 0; done < length;) {
            const auto chunk = static_cast<std::size_t>(std::min<std::uint64_t>(length - done, kBufferSize));
            const ssize_t got = ::pread(m_aheadFd, m_buffer.data(), chunk, static_cast<off_t>(from + done));
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) Fail(got < 0 ? errno : EIO);
            const auto n = static_cast<std::size_t>(got);
            if (const int error = WriteAllAt(m_fd, m_buffer.data(), n, m_written + done, g_failAfter)) Fail(error);
            done += n;
            if (between) between();
        }
        if (inFile && ::ftruncate(m_fd, static_cast<off_t>(m_written + length)) != 0) Fail(errno);
    }
    CloseAhead();
    m_written += length;
    m_synced = m_written;
    if (!collapsed && length >= kWritebackStep) RequestSync();
    if (::lseek(m_fd, static_cast<off_t>(m_written), SEEK_SET) < 0) Fail(errno);
}

void AtomicFile::CloseAhead() noexcept {
    if (m_aheadFd >= 0 && m_aheadFd != m_fd) ::close(m_aheadFd);
    m_aheadFd = -1;
}

void AtomicFile::Commit() {
    if (m_fd < 0) throw FileError(m_target, "the file is closed");
    if (const int error = m_buffer.Flush(m_fd)) Fail(error);
    // On the disk before it takes the target's place: a crash just after
    // must find the new file whole or the old one, never an empty file.
    // While a sync of the growing file may still be under way: the two
    // overlap instead of waiting one for the other.
    const SyncCall sync = g_sync.load();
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
        if (error == EEXIST) error = MakeNamed(folder, m_temporaryName, link);
        if (error != 0) Fail(error);
        if (m_temporaryName.empty()) {  // linked as the target itself
            ::close(m_fd);
            m_fd = -1;
            return;
        }
    }
    if (::renameat(folder, m_temporaryName.c_str(), folder, name.c_str()) != 0) Fail(errno);
    {
        SignalsHeld held;
        Forget(folder, m_temporaryName);
        m_temporaryName.clear();
    }
    ::close(m_fd);
    m_fd = -1;
}

}  // namespace cupolith
