#include "output/include_sink.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

#include "output/atomic_file.h"
#include "output/include_writer.h"

namespace {

// Often enough for a progress bar to move smoothly, rare enough to cost
// nothing next to the cells themselves.
constexpr std::uint64_t kCellsPerReport = 4096;

// A chunk of this many cells is some 50 to 100 kilobytes: large enough that
// handing it from thread to thread costs nothing next to formatting it.
constexpr std::uint64_t kCellsPerChunk = 256;
// Small sections are still cut into a few chunks, so that every thread
// gets some and the hand-over is exercised on any grid.
constexpr std::uint64_t kMinCellsPerChunk = 16;
// Past this many the disk is the limit, not the formatting.
constexpr unsigned kMaxThreads = 4;
// Below this many cells a thread costs more than it saves.
constexpr std::uint64_t kCellsWorthAThread = 4 * kCellsPerChunk;

}  // namespace

bool IsFinite(const Point3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

// --- TextChunk ---

TextChunk::TextChunk(std::size_t reserve) {
    if (reserve > 0) Grow(reserve);
}

void TextChunk::Grow(std::size_t bytes) {
    const std::size_t needed = m_size + bytes;
    if (needed <= m_capacity) return;
    const std::size_t capacity = std::max(needed, 2 * m_capacity);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

void TextChunk::Append(std::string_view text) {
    Grow(text.size());
    if (!text.empty()) std::memcpy(m_data.get() + m_size, text.data(), text.size());
    m_size += text.size();
}

// --- IncludeSink ---

IncludeSink::IncludeSink(AtomicFile& file, Progress progress, std::uint64_t totalCells)
    : m_file(file), m_progress(std::move(progress)), m_totalCells(totalCells), m_nextReport(kCellsPerReport) {}

void IncludeSink::Text(std::string_view text) { m_file.Write(text); }

void IncludeSink::Write(const TextChunk& chunk) {
    m_file.Write(chunk.View());
    m_elements += chunk.elements();
    m_leftOut += chunk.leftOut();
}

void IncludeSink::CellsDone(std::uint64_t cells) {
    m_cellsDone += cells;
    if (m_cellsDone < m_nextReport) return;
    m_nextReport = (m_cellsDone / kCellsPerReport + 1) * kCellsPerReport;
    Report();
}

void IncludeSink::Finish() { Report(); }

void IncludeSink::Report() {
    if (m_progress && !m_progress(m_cellsDone, m_totalCells)) throw WriteCancelled();
}

// --- chunks ---

ChunkPlan PlanChunks(std::uint64_t cells, std::size_t bytesPerCell, unsigned threads) {
    ChunkPlan plan{};
    plan.cells = cells;
    plan.bytesPerCell = bytesPerCell;
    if (threads == 0) {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        threads = cells < kCellsWorthAThread || cores < 2 ? 0 : std::min(cores, kMaxThreads);
    }
    plan.threads = threads;
    // A few chunks per thread at least, so that none waits for the last.
    const std::uint64_t pieces = 4 * std::uint64_t{std::max(threads, 1u)};
    plan.cellsPerChunk = std::clamp(cells / pieces, kMinCellsPerChunk, kCellsPerChunk);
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

// Chunk k is formatted into slot k mod N; the caller's thread takes the
// chunks in order, and a slot is free again once its chunk is written.
class ChunkRing {
public:
    ChunkRing(const ChunkPlan& plan, const std::function<std::unique_ptr<CellFormatter>()>& make)
        : m_plan(plan), m_chunks(ChunkCount(plan)) {
        const std::size_t slots = 2 * std::size_t{plan.threads};
        m_slots.reserve(slots);
        for (std::size_t s = 0; s < slots; ++s) m_slots.push_back(std::make_unique<Slot>(FirstBuffer(plan)));
        // Made here, so that a formatter that cannot be made fails the call
        // before any thread runs.
        std::vector<std::unique_ptr<CellFormatter>> formatters;
        for (unsigned t = 0; t < plan.threads; ++t) formatters.push_back(make());
        try {
            for (auto& formatter : formatters)
                m_threads.emplace_back([this, f = std::move(formatter)]() mutable { Work(*f); });
        } catch (...) {
            Stop();
            throw;
        }
    }

    ~ChunkRing() { Stop(); }

    ChunkRing(const ChunkRing&) = delete;
    ChunkRing& operator=(const ChunkRing&) = delete;

    void WriteAll(IncludeSink& sink) {
        for (std::uint64_t k = 0; k < m_chunks; ++k) {
            Slot& slot = *m_slots[k % m_slots.size()];
            {
                std::unique_lock lock(m_mutex);
                m_ready.wait(lock, [&] { return slot.state == State::Ready; });
            }
            if (slot.error) std::rethrow_exception(slot.error);
            sink.Write(slot.text);
            sink.CellsDone(CellsOfChunk(m_plan, k));
            {
                std::lock_guard lock(m_mutex);
                slot.state = State::Free;
            }
            m_free.notify_all();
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

    void Work(CellFormatter& formatter) {
        for (;;) {
            std::uint64_t k = 0;
            Slot* slot = nullptr;
            {
                std::unique_lock lock(m_mutex);
                m_free.wait(lock, [&] {
                    return m_stop || m_next == m_chunks || m_slots[m_next % m_slots.size()]->state == State::Free;
                });
                if (m_stop || m_next == m_chunks) return;
                k = m_next++;
                slot = m_slots[k % m_slots.size()].get();
                slot->state = State::Busy;
            }
            slot->text.Clear();
            try {
                formatter.Format(slot->text, k * m_plan.cellsPerChunk, CellsOfChunk(m_plan, k));
            } catch (...) {
                slot->error = std::current_exception();
            }
            {
                std::lock_guard lock(m_mutex);
                slot->state = State::Ready;
                if (slot->error) m_stop = true;  // no use formatting past it
            }
            m_ready.notify_one();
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
    std::vector<std::thread> m_threads;
    std::mutex m_mutex;
    std::condition_variable m_free;   // a slot came free, or stop
    std::condition_variable m_ready;  // a chunk is formatted
    std::uint64_t m_next = 0;         // the next chunk to format
    bool m_stop = false;
};

}  // namespace

void WriteChunks(IncludeSink& sink, const ChunkPlan& plan,
                 const std::function<std::unique_ptr<CellFormatter>()>& make) {
    if (plan.cells == 0) return;
    if (plan.threads == 0) {
        const std::unique_ptr<CellFormatter> formatter = make();
        TextChunk chunk(FirstBuffer(plan));
        for (std::uint64_t k = 0, chunks = ChunkCount(plan); k < chunks; ++k) {
            chunk.Clear();
            const std::uint64_t cells = CellsOfChunk(plan, k);
            formatter->Format(chunk, k * plan.cellsPerChunk, cells);
            sink.Write(chunk);
            sink.CellsDone(cells);
        }
        return;
    }
    ChunkRing ring(plan, make);
    ring.WriteAll(sink);
}
