#include "io/growing_sync.h"

#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "io/io_seams.h"

namespace cupolith {

void GrowingSync::Request() {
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

int GrowingSync::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable()) m_thread.join();
    return m_error;
}

void GrowingSync::Loop() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || m_requested; });
        // A request is served even when Stop comes first: every one asked
        // for is made, and its error seen.
        if (!m_requested) return;
        m_requested = false;
        lock.unlock();
        const IoSeams::SyncCall sync = SeamsInForce::Get().growingSync;
        const int error = (sync != nullptr ? sync(m_fd) : ::fdatasync(m_fd)) == 0 ? 0 : errno;
        lock.lock();
        // Some files cannot be synced (EINVAL); Commit skips them too.
        if (error != 0 && error != EINVAL && m_error == 0) m_error = error;
    }
}

}  // namespace cupolith
