// What a test may change in how the program's files reach the disk: a disk
// that fills up, syncs of its own, a file system without unnamed files or
// without holes. A test installs them with a ScopedIoSeams; without one,
// every write is the real one.
#pragma once

#include <atomic>
#include <cstddef>

namespace cupolith {

struct IoSeams {
    using SyncCall = int (*)(int fd);

    // A write fails with ENOSPC, as on a full disk, once this many more
    // bytes have reached the disk; negative: never.
    long long failAfterBytes = -1;
    // In place of the fsync before a file takes its target's place: to see
    // that it comes, when and with what on the disk, or to fail it as a
    // disk with an I/O error does. nullptr: fsync.
    SyncCall sync = nullptr;
    // The same for the syncs on a file's own thread as it grows.
    SyncCall growingSync = nullptr;
    // Every temporary file a named one, as on a file system without
    // O_TMPFILE.
    bool noUnnamedFiles = false;
    // Every file system one whose files have no holes, as FAT.
    bool noHoles = false;
};

// Puts its seams in force while it lives, from the thread that makes it,
// for every thread. The innermost one is in force: another one made while
// it lives takes its place, and gives it back when it ends (they end in
// the reverse order of their making).
class ScopedIoSeams {
public:
    explicit ScopedIoSeams(const IoSeams& seams);
    ~ScopedIoSeams();
    ScopedIoSeams(const ScopedIoSeams&) = delete;
    ScopedIoSeams& operator=(const ScopedIoSeams&) = delete;

private:
    friend class SeamsInForce;
    IoSeams m_seams;
    mutable std::atomic<long long> m_budget;  // what is left of failAfterBytes
    const ScopedIoSeams* m_outer;
};

// For io's own files: the seams in force, read where each one applies.
class SeamsInForce {
public:
    // The seams of the innermost ScopedIoSeams, or the real behaviour.
    static const IoSeams& Get();
    // Takes `bytes` from the room a full disk leaves, as far as it goes;
    // returns the bytes that may be written now (all of them without a
    // limit; 0: the disk is full).
    static std::size_t TakeRoom(std::size_t bytes);
};

}  // namespace cupolith
