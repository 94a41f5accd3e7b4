// Items made in parallel and taken in order: the one pipeline of every
// writer (the chunks of text, the count and the build of a print mesh, the
// deflated runs of a 3MF).
//
// The caller fills the items one after another and submits each; an item's
// work runs on one of the write's threads; the caller takes the items back,
// on its own thread, in the order they were submitted. The threads are the
// caller's and the workers of an arena of TBB's sized by the thread policy
// (threads.h): `threads` in all, the caller's among them. Every pipeline of
// the same count shares that arena, so that two pipelines of one write (a
// build feeding a deflate) never run more threads than it asked for. While
// the item it must take next is not done, the caller works on the next
// item no thread has begun, as the workers do, when no thread has begun
// the one it waits for or more items wait than there are workers. At most
// `window` items are in flight: the memory used does not grow with the
// work.
//
// With one thread, each item's work and take run on the caller's thread as
// it is submitted, and no worker takes part.
//
// Preconditions: one thread (the caller's) makes the pipeline and calls
// everything on it, the destructor included; an item's work reads only data
// nobody changes while the item is in flight, writes only its item and the
// scratch of its thread's number (0 .. threads() - 1, 0 being the caller's,
// one work at a time per number), and never waits for another item.
//
// Failures: an exception from a work stays with its item, and leaves Next
// or Finish when the item's turn to be taken comes, every item before it
// taken and none after it; the items not begun are dropped then. One from
// the caller's own code (a fill or a take) leaves through the destructor,
// which drops the items not begun and waits for the works under way. Once
// an exception has left it, a pipeline is only destroyed.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace cupolith {

// The part of the pipeline that does not depend on the items: the slots
// numbered 0 .. window() - 1, the threads, the order.
class OrderedCore {
public:
    using Work = std::function<void(std::size_t slot, unsigned thread)>;

    // `threads` as the policy makes them of a request (0: every core).
    OrderedCore(unsigned threads, std::size_t window, Work work);
    ~OrderedCore();
    OrderedCore(const OrderedCore&) = delete;
    OrderedCore& operator=(const OrderedCore&) = delete;

    unsigned threads() const { return m_threads; }
    std::size_t window() const { return m_slots.size(); }
    // Submitted and not yet taken.
    std::size_t inFlight() const { return static_cast<std::size_t>(m_submitted - m_taken); }
    // The slot the next item goes in: free while inFlight() < window().
    std::size_t NextSlot() const { return static_cast<std::size_t>(m_submitted % m_slots.size()); }

    // The item in NextSlot() is ready for its work.
    void Submit();
    // The slot of the oldest item in flight once its work is done, the
    // caller working on others meanwhile; throws the work's exception.
    std::size_t AwaitOldest();
    // The oldest item is taken: its slot is free again.
    void ReleaseOldest();

private:
    enum class State { Free, Queued, Running, Done };
    struct Slot {
        State state = State::Free;
        std::exception_ptr failure;
    };
    struct Team;  // the arena's side: TBB's types stay in the source

    Slot& SlotOf(std::uint64_t item) { return m_slots[item % m_slots.size()]; }
    // Under the lock: the next item no thread has begun, if any.
    bool Claim(std::uint64_t& item);
    // Under the lock: whether the caller, waiting for the oldest item, had
    // better work on another meanwhile.
    bool CallerShouldWork() const;
    // Under the lock: the item's work is over.
    void Finished(std::uint64_t item, std::exception_ptr failure);
    std::exception_ptr RunWork(std::uint64_t item, unsigned thread);
    // A worker's task: takes items until none is left to begin, waiting a
    // little for the next.
    void RunClaims();
    // Under the lock: waits a little for an item to begin; tells whether
    // one came.
    bool Linger(std::unique_lock<std::mutex>& lock);
    void Launch();

    const unsigned m_threads;
    const Work m_work;
    std::vector<Slot> m_slots;
    std::unique_ptr<Team> m_team;  // none with one thread
    std::mutex m_mutex;
    std::condition_variable m_oldestDone;  // the caller's, and only while it waits
    bool m_callerWaits = false;
    std::condition_variable m_moreWork;  // the workers' tasks waiting for an item
    unsigned m_lingering = 0;            // those tasks
    unsigned m_wakes = 0;                // of them, woken for an item and not yet up
    std::uint64_t m_submitted = 0;
    std::uint64_t m_claimed = 0;  // begun, in order
    std::uint64_t m_taken = 0;
    unsigned m_runners = 0;               // workers' tasks queued or running
    std::vector<unsigned> m_freeNumbers;  // the workers' thread numbers not in use
    bool m_stop = false;                  // nothing more is begun
};

template <class Item>
class OrderedPipeline {
public:
    // On any of the threads, `thread` its number.
    using Work = std::function<void(Item& item, unsigned thread)>;
    // On the caller's thread, in order.
    using Take = std::function<void(Item& item)>;
    using Make = std::function<Item()>;

    // The window's items are made by `make`, on the caller's thread, and
    // used again and again: buffers they hold keep their room.
    OrderedPipeline(
        unsigned threads, std::size_t window, Work work, Take take, const Make& make = [] { return Item(); })
        : m_work(std::move(work)),
          m_take(std::move(take)),
          m_core(threads, window, [this](std::size_t slot, unsigned thread) { m_work(m_items[slot].item, thread); }) {
        m_items.reserve(m_core.window());
        for (std::size_t k = 0; k < m_core.window(); ++k) m_items.push_back(Held{make()});
    }

    unsigned threads() const { return m_core.threads(); }

    // The item to fill next; with the window full, the oldest is taken first.
    Item& Next() {
        if (m_core.threads() > 1 && m_core.inFlight() == m_core.window()) TakeOldest();
        return m_items[m_core.NextSlot()].item;
    }
    // The item Next gave goes to its work.
    void Submit() {
        if (m_core.threads() > 1) return m_core.Submit();
        Item& item = m_items.front().item;
        m_work(item, 0);
        m_take(item);
    }
    // Takes every item in flight.
    void Finish() {
        while (m_core.inFlight() > 0) TakeOldest();
    }

private:
    void TakeOldest() {
        m_take(m_items[m_core.AwaitOldest()].item);
        m_core.ReleaseOldest();
    }

    // Each item on cache lines of its own (and the line the hardware
    // fetches with each): works write into their items all along (a
    // chunk's length at every line), and two items on one line would make
    // their threads fight over it.
    struct alignas(128) Held {
        Item item;
    };

    Work m_work;
    Take m_take;
    std::vector<Held> m_items;
    OrderedCore m_core;  // last: its end waits for the works, which use the rest
};

}  // namespace cupolith
