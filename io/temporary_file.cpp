#include "io/temporary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "io/io_seams.h"

namespace cupolith {

namespace {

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

bool LacksUnnamedFiles(int error) { return error == EOPNOTSUPP || error == EISDIR || error == EINVAL; }

}  // namespace

int MakeTemporaryEntry(int folder, std::string& name, const std::function<int(const std::string&)>& make) {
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

int OpenTemporary(int folder, mode_t mode, std::string& name) {
    name.clear();
    if (!SeamsInForce::Get().noUnnamedFiles) {
        const int fd = ::openat(folder, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
        if (fd >= 0 || !LacksUnnamedFiles(errno)) return fd;
    }
    int fd = -1;
    const int error = MakeTemporaryEntry(folder, name, [&](const std::string& candidate) {
        fd = ::openat(folder, candidate.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, mode);
        return fd < 0 ? errno : 0;
    });
    errno = error;
    return error == 0 ? fd : -1;
}

int RenameTemporary(int folder, std::string& name, const std::string& as) {
    if (::renameat(folder, name.c_str(), folder, as.c_str()) != 0) return errno;
    SignalsHeld held;
    Forget(folder, name);
    name.clear();
    return 0;
}

void RemoveTemporary(int folder, std::string& name) noexcept {
    if (name.empty()) return;
    SignalsHeld held;
    ::unlinkat(folder, name.c_str(), 0);
    Forget(folder, name);
    name.clear();
}

void RemoveNamedTemporaries() noexcept {
    for (PendingName& slot : g_pending) {
        const int folder = slot.folder.load();
        if (folder >= 0) ::unlinkat(folder, slot.name, 0);
    }
}

}  // namespace cupolith
