#include "zip/zip_runs.h"

namespace cupolith {

namespace {

// Measured on a million cells: two a helper left the helpers idle a
// quarter of the time, waiting for the oldest run's turn.
constexpr std::size_t kRunsPerHelper = 4;

}  // namespace

RunPipeline::RunPipeline(unsigned helpers, int level, Deliver deliver)
    : m_deliver(std::move(deliver)), m_own(helpers == 0 ? std::make_unique<Helper>(level) : nullptr) {
    if (helpers == 0) {
        m_ring.resize(1);
        return;
    }
    // Four runs a helper: one being made, the others queued or waiting for
    // their turn to be delivered, so that a run slow to be made holds no
    // helper back; and room for the caller to queue the next meanwhile.
    m_ring.resize(kRunsPerHelper * std::size_t{helpers} + 2);
    for (unsigned k = 0; k < helpers; ++k) m_helpers.push_back(std::make_unique<Helper>(level));
    for (const auto& helper : m_helpers) m_threads.emplace_back([this, h = helper.get()] { Work(*h); });
}

RunPipeline::~RunPipeline() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    m_work.notify_all();
    for (std::thread& thread : m_threads) thread.join();
}

void RunPipeline::Produce(Helper& helper, Slot& slot) {
    RunText& run = helper.run;
    run.text.clear();
    run.marks.clear();
    run.stride = 0;
    slot.make(run);
    slot.make = nullptr;  // what it held (a batch of elements) goes now
    const RunDeflater::Deflated deflated = run.marks.empty()
                                               ? helper.deflater.Deflate(run.text)
                                               : helper.elementDeflater.Deflate(run.text, run.marks, run.stride);
    slot.deflated.assign(deflated.bytes);
    slot.run = deflated.run;
}

void RunPipeline::ThrowIfFailed() {
    if (m_failure) std::rethrow_exception(m_failure);
}

void RunPipeline::Queue(int lane, Make make) {
    if (m_helpers.empty()) {
        Slot& slot = m_ring.front();
        slot.make = std::move(make);
        Produce(*m_own, slot);
        m_deliver(lane, slot.deflated, slot.run);
        return;
    }
    std::unique_lock lock(m_mutex);
    // The caller waits for room rather than make a run itself: its thread
    // feeds the helpers, and a run made there stalls every one of them.
    m_room.wait(lock, [&] { return m_failure || m_queued - m_delivered < m_ring.size(); });
    ThrowIfFailed();
    Slot& slot = m_ring[m_queued % m_ring.size()];
    slot.lane = lane;
    slot.make = std::move(make);
    ++m_queued;
    lock.unlock();
    m_work.notify_one();
}

void RunPipeline::Drain() {
    if (m_helpers.empty()) return;
    std::unique_lock lock(m_mutex);
    m_room.wait(lock, [&] { return m_failure || m_delivered == m_queued; });
    ThrowIfFailed();
}

void RunPipeline::Work(Helper& helper) {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_work.wait(lock, [&] { return m_stop || (!m_failure && m_taken < m_queued); });
        if (m_stop) return;
        TakeAndDeliver(helper, lock);
    }
}

void RunPipeline::TakeAndDeliver(Helper& helper, std::unique_lock<std::mutex>& lock) {
    const std::uint64_t index = m_taken++;
    Slot& slot = m_ring[index % m_ring.size()];
    lock.unlock();

    std::exception_ptr failure;
    try {
        Produce(helper, slot);
    } catch (...) {
        failure = std::current_exception();
    }

    lock.lock();
    // A failure to make the run counts in its turn, after the runs before.
    slot.made = true;
    slot.failure = failure;
    DeliverReady(lock);
}

// Whoever finds the oldest run made delivers it and every made run after
// it, while the others go on making runs: a thread never waits for an
// earlier run's turn, only the ring's bound holds the caller back.
void RunPipeline::DeliverReady(std::unique_lock<std::mutex>& lock) {
    if (m_delivering) return;  // the thread delivering now takes this run too
    m_delivering = true;
    while (!m_stop && !m_failure && m_delivered < m_taken) {
        Slot& slot = m_ring[m_delivered % m_ring.size()];
        if (!slot.made) break;
        std::exception_ptr failure = slot.failure;
        if (!failure) {
            lock.unlock();
            try {
                m_deliver(slot.lane, slot.deflated, slot.run);
            } catch (...) {
                failure = std::current_exception();
            }
            lock.lock();
        }
        slot.made = false;
        slot.failure = nullptr;
        if (failure) {
            if (!m_failure) m_failure = failure;
            m_work.notify_all();
            m_room.notify_all();
            break;
        }
        ++m_delivered;
        m_room.notify_all();  // the caller's, whether it waits for room or for the end
    }
    m_delivering = false;
}

}  // namespace cupolith
