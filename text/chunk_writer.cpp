#include "text/chunk_writer.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace cupolith {

namespace {

// A chunk of about this many bytes takes a millisecond or so to format:
// long enough that waking a thread to take it over costs little.
constexpr std::uint64_t kBytesPerChunk = 256 * 1024;
// Small sections are still cut into a few chunks, so that every thread
// gets some and the hand-over is exercised on any grid.
constexpr std::uint64_t kMinCellsPerChunk = 16;
// Below this many cells a thread costs more than it saves.
constexpr std::uint64_t kBytesWorthAThread = 4 * kBytesPerChunk;

}  // namespace

ChunkPlan PlanChunks(std::uint64_t cells, std::size_t bytesPerCell, unsigned threads, unsigned most) {
    ChunkPlan plan{};
    plan.cells = cells;
    plan.bytesPerCell = bytesPerCell;
    if (threads == 0) {
        static const unsigned cores = UsableCores();
        const bool worthIt = cells >= kBytesWorthAThread / std::max<std::size_t>(bytesPerCell, 1);
        threads = worthIt ? std::min(cores, std::max(most, 1u)) : 1;
    }
    plan.threads = threads;
    // A few chunks per thread at least, so that none waits for the last.
    const std::uint64_t pieces = 4 * std::uint64_t{std::max(threads, 1u)};
    const std::uint64_t full = std::max<std::uint64_t>(kBytesPerChunk / std::max<std::size_t>(bytesPerCell, 1), 1);
    plan.cellsPerChunk = std::clamp(cells / pieces, std::min(kMinCellsPerChunk, full), full);
    return plan;
}

namespace {

std::uint64_t ChunkCount(const ChunkPlan& plan) {
    return plan.cells / plan.cellsPerChunk + (plan.cells % plan.cellsPerChunk != 0 ? 1 : 0);
}

std::uint64_t CellsOfChunk(const ChunkPlan& plan, std::uint64_t k) {
    return std::min(plan.cellsPerChunk, plan.cells - k * plan.cellsPerChunk);
}

std::size_t FirstBuffer(const ChunkPlan& plan) {
    return static_cast<std::size_t>(plan.cellsPerChunk) * plan.bytesPerCell + TextChunk::kMaxLine;
}

void CountChunk(OrderedSink& sink, const ChunkPlan& plan, std::uint64_t k) {
    const std::uint64_t units = CellsOfChunk(plan, k);
    const std::uint64_t cells = !plan.countCells ? 0
                                : plan.cellsOf   ? plan.cellsOf(k * plan.cellsPerChunk, units)
                                                 : units;
    if (cells > 0)
        sink.CellsDone(cells);
    else
        sink.StillWriting();
}

// Chunk k is formatted into slot k mod N, and its slot is free again once
// the chunk is written. Chunks are claimed in order by whichever thread is
// free; the caller's thread writes them in order, and formats the next
// unclaimed one itself whenever the chunk it must write next is not ready.
class ChunkRing {
public:
    ChunkRing(const ChunkPlan& plan, const std::function<std::unique_ptr<CellFormatter>()>& make)
        : m_plan(plan), m_chunks(ChunkCount(plan)) {
        const std::size_t slots = 2 * std::size_t{plan.threads};
        m_slots.reserve(slots);
        for (std::size_t s = 0; s < slots; ++s) m_slots.push_back(std::make_unique<Slot>(FirstBuffer(plan)));
        // Made here, so that a formatter that cannot be made fails the call
        // before any thread runs.
        m_own = make();
        std::vector<std::unique_ptr<CellFormatter>> formatters;
        for (unsigned t = 1; t < plan.threads; ++t) formatters.push_back(make());
        try {
            for (auto& formatter : formatters) m_threads.emplace_back([this, f = std::move(formatter)] { Work(*f); });
        } catch (...) {
            Stop();
            throw;
        }
    }

    ~ChunkRing() { Stop(); }

    ChunkRing(const ChunkRing&) = delete;
    ChunkRing& operator=(const ChunkRing&) = delete;

    void WriteAll(OrderedSink& sink) {
        for (std::uint64_t k = 0; k < m_chunks; ++k) {
            Slot& slot = *m_slots[k % m_slots.size()];
            AwaitOrHelp(slot);
            if (slot.error) std::rethrow_exception(slot.error);
            sink.Write(slot.text);
            CountChunk(sink, m_plan, k);
            bool wake = false;
            {
                std::lock_guard lock(m_mutex);
                slot.state = State::Free;
                wake = m_idleWorkers > 0;
            }
            if (wake) m_free.notify_one();
        }
    }

private:
    enum class State { Free, Busy, Ready };
    struct Slot {
        explicit Slot(std::size_t reserve) : text(reserve) {}
        TextChunk text;
        State state = State::Free;
        std::exception_ptr error;
    };

    // Under the lock: the next chunk to format, if its slot is free.
    Slot* Claim(std::uint64_t& k) {
        if (m_stop || m_next == m_chunks) return nullptr;
        Slot* slot = m_slots[m_next % m_slots.size()].get();
        if (slot->state != State::Free) return nullptr;
        k = m_next++;
        slot->state = State::Busy;
        return slot;
    }

    // Formats chunk k into its slot; under no lock.
    void Format(CellFormatter& formatter, Slot& slot, std::uint64_t k) {
        slot.text.Clear();
        try {
            formatter.Format(slot.text, k * m_plan.cellsPerChunk, CellsOfChunk(m_plan, k));
        } catch (...) {
            slot.error = std::current_exception();
        }
    }

    // Under the lock: the chunk is there to write. Tells whether the writer
    // must be woken.
    bool Publish(Slot& slot) {
        slot.state = State::Ready;
        if (slot.error) m_stop = true;  // no use formatting past it
        return m_writerWaits;
    }

    void AwaitOrHelp(Slot& slot) {
        std::unique_lock lock(m_mutex);
        while (slot.state != State::Ready) {
            std::uint64_t k = 0;
            if (Slot* mine = Claim(k)) {
                lock.unlock();
                Format(*m_own, *mine, k);
                lock.lock();
                Publish(*mine);
                continue;
            }
            m_writerWaits = true;
            m_ready.wait(lock);
            m_writerWaits = false;
        }
    }

    void Work(CellFormatter& formatter) {
        std::unique_lock lock(m_mutex);
        for (;;) {
            std::uint64_t k = 0;
            Slot* slot = Claim(k);
            if (!slot) {
                if (m_stop || m_next == m_chunks) return;
                ++m_idleWorkers;
                m_free.wait(lock);
                --m_idleWorkers;
                continue;
            }
            lock.unlock();
            Format(formatter, *slot, k);
            lock.lock();
            if (Publish(*slot)) m_ready.notify_one();
        }
    }

    void Stop() {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_free.notify_all();
        for (std::thread& thread : m_threads) thread.join();
        m_threads.clear();
    }

    const ChunkPlan& m_plan;
    const std::uint64_t m_chunks;
    std::vector<std::unique_ptr<Slot>> m_slots;
    std::unique_ptr<CellFormatter> m_own;  // the caller's
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_free;   // a slot came free, or stop
    std::condition_variable m_ready;  // a chunk is formatted
    std::uint64_t m_next = 0;         // the next chunk to format
    bool m_stop = false;
    // Who sleeps, so that nobody is woken for nothing.
    unsigned m_idleWorkers = 0;
    bool m_writerWaits = false;
};

}  // namespace

void WriteChunks(OrderedSink& sink, const ChunkPlan& plan,
                 const std::function<std::unique_ptr<CellFormatter>()>& make) {
    if (plan.cells == 0) return;
    if (plan.threads <= 1) {
        const std::unique_ptr<CellFormatter> formatter = make();
        TextChunk chunk(FirstBuffer(plan));
        for (std::uint64_t k = 0, chunks = ChunkCount(plan); k < chunks; ++k) {
            chunk.Clear();
            const std::uint64_t cells = CellsOfChunk(plan, k);
            formatter->Format(chunk, k * plan.cellsPerChunk, cells);
            sink.Write(chunk);
            CountChunk(sink, plan, k);
        }
        return;
    }
    ChunkRing ring(plan, make);
    ring.WriteAll(sink);
}

}  // namespace cupolith
