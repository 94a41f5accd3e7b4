// Runs of a ZIP entry's text made and deflated on helper threads, as pigz
// does, so that compression keeps up with the disk: each run is formatted
// and deflated on its own by whichever helper takes it, then handed on in
// the order the runs were queued. A bounded ring of runs sits between the
// caller and the helpers, so the memory used does not grow with the entry;
// while it is full, the caller waits.
//
// Each run names a lane (where its bytes go: the file, or ahead in it); the
// deliveries of every lane come in one order, that of the queue.
//
// Preconditions: one thread at a time queues and drains (the caller's, or
// one it hands the queue to and whose end it waits for); a run's Make
// reads only what nobody changes until the run is delivered; Deliver is
// called for one run at a time, in order, on whichever helper finds the
// run next in turn (the caller's thread inside Queue when there are none),
// the calls handed from thread to thread under the pipeline's lock; what
// it writes to is left alone by the caller's own code until Drain()
// returns. The bytes
// delivered never depend on the number of helpers.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "zip/element_deflate.h"
#include "zip/zip_stream.h"

namespace cupolith {

// A run's text as its Make writes it. Text made of elements of one shape
// may mark where each element's parts begin (`stride` marks an element):
// it is then deflated by ElementDeflater, which matches each part against
// the same part of the elements before; other text by igzip.
struct RunText {
    std::string text;
    std::vector<std::uint32_t> marks;
    std::size_t stride = 0;
};

class RunPipeline {
public:
    // Writes a run into `run` (empty when called).
    using Make = std::function<void(RunText& run)>;
    using Deliver = std::function<void(int lane, std::string_view deflated, const DeflatedRun& run)>;

    // `helpers` threads that make and deflate the runs at `level`, the
    // caller's only queueing them (0: everything on the caller's thread).
    RunPipeline(unsigned helpers, int level, Deliver deliver);
    // Stops the helpers once their runs under way are done; runs not begun
    // are dropped.
    ~RunPipeline();
    RunPipeline(const RunPipeline&) = delete;
    RunPipeline& operator=(const RunPipeline&) = delete;

    // Waits while the ring is full. A failure of an earlier run (its Make
    // or its Deliver threw) is thrown here, or by Drain.
    void Queue(int lane, Make make);
    // Returns once every run queued is delivered.
    void Drain();

private:
    struct Slot {
        int lane = 0;
        Make make;
        std::string deflated;
        DeflatedRun run;
        bool made = false;           // deflated, waiting for its turn to be delivered
        std::exception_ptr failure;  // why it could not be made
    };
    struct Helper {
        RunDeflater deflater;
        ElementDeflater elementDeflater;
        RunText run;
        explicit Helper(int level) : deflater(level) {}
    };

    void Work(Helper& helper);
    // Makes the next run not begun and delivers it in its turn; called and
    // left with the lock held.
    void TakeAndDeliver(Helper& helper, std::unique_lock<std::mutex>& lock);
    // Delivers the made runs that are next in order; called and left with
    // the lock held.
    void DeliverReady(std::unique_lock<std::mutex>& lock);
    void Produce(Helper& helper, Slot& slot);
    void ThrowIfFailed();

    Deliver m_deliver;
    std::vector<Slot> m_ring;
    std::vector<std::unique_ptr<Helper>> m_helpers;
    std::unique_ptr<Helper> m_own;  // the caller's, without helpers
    std::vector<std::thread> m_threads;

    std::mutex m_mutex;
    // Each waiter waits on its own: with many helpers, waking them all at
    // every change kept the caller, whose thread sets the pace, waiting for
    // the lock.
    std::condition_variable m_work;  // the helpers': a run to make, or the end
    std::condition_variable m_room;  // the caller's: a run delivered, or a failure
    std::uint64_t m_queued = 0;      // runs queued
    std::uint64_t m_taken = 0;       // runs a helper has begun
    std::uint64_t m_delivered = 0;   // runs handed on
    bool m_delivering = false;       // a thread is delivering runs
    bool m_stop = false;
    std::exception_ptr m_failure;
};

}  // namespace cupolith
