// Syncs a file on a thread of its own while it is written, so that the
// disk takes the bytes as they come and the final fsync finds little left.
// The thread starts at the first request: a small file never has one.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>

namespace cupolith {

class GrowingSync {
public:
    explicit GrowingSync(int fd) : m_fd(fd) {}
    ~GrowingSync() { Stop(); }
    GrowingSync(const GrowingSync&) = delete;
    GrowingSync& operator=(const GrowingSync&) = delete;

    // A sync of what the file has been given so far, unless one is waiting.
    void Request();

    // Waits for the syncs asked for, and ends the thread; returns the first
    // error a sync met, or 0. A sync that failed took the error from the
    // file, and a later fsync would not see it again.
    int Stop();

private:
    void Loop();

    const int m_fd;
    std::thread m_thread;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_requested = false;
    bool m_stop = false;
    int m_error = 0;
};

}  // namespace cupolith
