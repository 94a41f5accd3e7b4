#include "parallel/ordered_pipeline.h"

#if CUPOLITH_HAVE_TBB
#include <oneapi/tbb/task_arena.h>
#include <oneapi/tbb/task_group.h>
#endif

#include <algorithm>
#include <chrono>
#include <map>
#include <stdexcept>

#include "parallel/threads.h"

namespace cupolith {

namespace {

// How long a worker's task waits for the caller's next item before it
// leaves its slot: long enough to span the caller's take of an item, so
// that a pipeline whose writing sets the pace keeps its workers asleep in
// the kernel rather than spinning in the arena for work; short enough that
// another pipeline of the arena soon gets a slot that one leaves idle.
constexpr std::chrono::microseconds kLinger{1000};

#if CUPOLITH_HAVE_TBB
// One arena per thread count, made at its first use and kept: the workers
// of all the pipelines of that count are its own, threads - 1 of them, one
// slot being the caller's. Never freed, since TBB's workers may still leave
// it while the program's statics are destroyed.
tbb::task_arena& ArenaFor(unsigned threads) {
    static std::mutex mutex;
    static auto* arenas = new std::map<unsigned, tbb::task_arena*>;
    std::lock_guard lock(mutex);
    tbb::task_arena*& arena = (*arenas)[threads];
    if (!arena) arena = new tbb::task_arena(static_cast<int>(threads), 1);
    return *arena;
}

}  // namespace

struct OrderedCore::Team {
    explicit Team(unsigned threads) : arena(ArenaFor(threads)) {}
    void Enqueue(std::function<void()> task) { arena.enqueue(group.defer(std::move(task))); }
    void WaitForAll() {
        arena.execute([this] { group.wait(); });
    }
    tbb::task_arena& arena;
    tbb::task_group group;  // the pipeline's tasks, so that its end can wait for them
    bool launched = false;
};
#else
}  // namespace

// Without oneTBB (the web edition) every write has one thread (threads.cpp),
// so no pipeline has a team.
struct OrderedCore::Team {
    explicit Team(unsigned) { throw std::logic_error("a pipeline of many threads without oneTBB"); }
    void Enqueue(std::function<void()>) {}
    void WaitForAll() {}
    bool launched = false;
};
#endif

OrderedCore::OrderedCore(unsigned threads, std::size_t window, Work work)
    : m_threads(WriteThreads(threads)), m_work(std::move(work)) {
    m_slots.resize(m_threads == 1 ? 1 : std::max<std::size_t>(window, 1));
    if (m_threads == 1) return;
    m_team = std::make_unique<Team>(m_threads);
    for (unsigned number = m_threads - 1; number >= 1; --number) m_freeNumbers.push_back(number);
}

OrderedCore::~OrderedCore() {
    if (!m_team) return;
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_moreWork.notify_all();
    // A work under way still uses its slot: every task is waited for.
    if (m_team->launched) m_team->WaitForAll();
}

bool OrderedCore::Claim(std::uint64_t& item) {
    if (m_stop || m_claimed == m_submitted) return false;
    item = m_claimed++;
    SlotOf(item).state = State::Running;
    return true;
}

void OrderedCore::Finished(std::uint64_t item, std::exception_ptr failure) {
    Slot& slot = SlotOf(item);
    slot.state = State::Done;
    slot.failure = std::move(failure);
    // No use beginning items that come after a failed one. Those before it
    // are all begun, items being begun in order, and get done.
    if (slot.failure) m_stop = true;
    if (item == m_taken && m_callerWaits) m_oldestDone.notify_one();
}

bool OrderedCore::CallerShouldWork() const {
    // Nobody has begun the oldest: the caller would wait for no one. Else
    // the caller works only while more items wait than there are workers to
    // begin them: an item it begins delays its take of the oldest, and when
    // the takes set the pace the workers then stand idle.
    const std::uint64_t waiting = m_submitted - m_claimed;
    return m_claimed == m_taken || waiting >= m_threads;
}

std::exception_ptr OrderedCore::RunWork(std::uint64_t item, unsigned thread) {
    try {
        m_work(static_cast<std::size_t>(item % m_slots.size()), thread);
    } catch (...) {
        return std::current_exception();
    }
    return nullptr;
}

void OrderedCore::RunClaims() {
    std::unique_lock lock(m_mutex);
    const unsigned number = m_freeNumbers.back();
    m_freeNumbers.pop_back();
    std::uint64_t item = 0;
    while (Claim(item) || (Linger(lock) && Claim(item))) {
        lock.unlock();
        std::exception_ptr failure = RunWork(item, number);
        lock.lock();
        Finished(item, std::move(failure));
    }
    m_freeNumbers.push_back(number);
    --m_runners;
}

bool OrderedCore::Linger(std::unique_lock<std::mutex>& lock) {
    if (m_stop) return false;
    ++m_lingering;
    const bool more = m_moreWork.wait_for(lock, kLinger, [this] { return m_stop || m_claimed != m_submitted; });
    --m_lingering;
    if (m_wakes > 0) --m_wakes;
    return more && !m_stop;
}

void OrderedCore::Launch() {
    try {
        m_team->Enqueue([this] { RunClaims(); });
        m_team->launched = true;
    } catch (...) {
        std::lock_guard lock(m_mutex);
        --m_runners;
        throw;
    }
}

void OrderedCore::Submit() {
    bool wake = false;
    bool launch = false;
    {
        std::lock_guard lock(m_mutex);
        SlotOf(m_submitted).state = State::Queued;
        ++m_submitted;
        // A worker waiting for items takes this one; else one more task,
        // while fewer run than there are workers and items in the window
        // (more would only wait, holding slots another pipeline could use).
        wake = m_lingering > m_wakes;
        if (wake) ++m_wakes;
        launch = !wake && !m_stop && m_runners + 1 < m_threads && m_runners < m_slots.size();
        if (launch) ++m_runners;
    }
    if (wake) m_moreWork.notify_one();
    if (launch) Launch();
}

std::size_t OrderedCore::AwaitOldest() {
    std::unique_lock lock(m_mutex);
    Slot& oldest = SlotOf(m_taken);
    while (oldest.state != State::Done) {
        std::uint64_t item = 0;
        if (CallerShouldWork() && Claim(item)) {
            lock.unlock();
            std::exception_ptr failure = RunWork(item, 0);
            lock.lock();
            Finished(item, std::move(failure));
            continue;
        }
        m_callerWaits = true;
        m_oldestDone.wait(lock);
        m_callerWaits = false;
    }
    if (oldest.failure) std::rethrow_exception(oldest.failure);
    return static_cast<std::size_t>(m_taken % m_slots.size());
}

void OrderedCore::ReleaseOldest() {
    std::lock_guard lock(m_mutex);
    Slot& oldest = SlotOf(m_taken);
    oldest.state = State::Free;
    oldest.failure = nullptr;
    ++m_taken;
}

}  // namespace cupolith
