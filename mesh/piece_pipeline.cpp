#include "mesh/piece_pipeline.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "text/chunk_writer.h"

namespace cupolith {

namespace {

// Beyond a few builders the disk, or the one thread that walks the nodes
// and writes, sets the pace.
constexpr unsigned kMostBuildThreads = 5;
// A worker runs ahead of the chunk being written by as many pieces as it
// owns: enough for a chunk or two of the formats' pieces (a few thousand
// triangles each), so that the workers of later chunks go on while the
// oldest finishes.
constexpr std::size_t kPiecesPerWorker = 8;
// What the chunks in flight may hold between them, unless they are so
// large that fewer would leave a worker idle.
constexpr std::size_t kChunkBytesInFlight = std::size_t{16} << 20;
constexpr unsigned kInline = std::numeric_limits<unsigned>::max();

// Thrown on a worker waiting for a piece once the pipeline stops.
struct Stopped {};

}  // namespace

// A piece a worker filled, to go back to it once taken.
struct FilledPiece {
    std::unique_ptr<MeshPiece> piece;
    unsigned worker = 0;
};

struct PieceTask {
    PiecePipeline::Work work;
    PiecePipeline::Retire retire;
    unsigned worker = 0;  // who builds it, once started
    std::deque<FilledPiece> filled;
    bool done = false;
    std::exception_ptr error;
};

unsigned BuildThreads(unsigned threads) {
    if (threads > 0) return threads;
    static const unsigned cores = UsableCores();
    return std::min(cores, kMostBuildThreads);
}

unsigned CountThreads(unsigned threads) {
    if (threads > 0) return threads;
    static const unsigned cores = UsableCores();
    return cores;
}

void PieceStream::Next() {
    m_pipeline->Hand(*this);
    m_used = false;
}

PiecePipeline::PiecePipeline(unsigned threads, PieceConsumer* consumer, std::size_t chunkBytes) : m_consumer(consumer) {
    const unsigned workers = BuildThreads(threads) - 1;
    if (workers == 0) {
        if (m_consumer) m_inlinePiece = m_consumer->MakePiece();
        return;
    }
    // Two chunks a worker keep every worker busy; past a few megabytes,
    // one each and one being written.
    const std::size_t byBytes = kChunkBytesInFlight / std::max<std::size_t>(chunkBytes, 1);
    m_mostInFlight = std::clamp<std::size_t>(byBytes, std::size_t{workers} + 1, 2 * std::size_t{workers} + 2);
    m_free.resize(workers);
    m_pieceBack = std::make_unique<std::condition_variable[]>(workers);
    if (m_consumer)
        for (auto& pieces : m_free)
            for (std::size_t k = 0; k < kPiecesPerWorker; ++k) pieces.push_back(m_consumer->MakePiece());
    m_workers.reserve(workers);
    try {
        for (unsigned w = 0; w < workers; ++w) m_workers.emplace_back([this, w] { WorkerLoop(w); });
        m_writer = std::thread([this] { WriterLoop(); });
    } catch (...) {
        Stop();
        throw;
    }
}

PiecePipeline::~PiecePipeline() { Stop(); }

void PiecePipeline::Stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    WakeWorkers();
    m_forWriter.notify_all();
    for (std::thread& worker : m_workers)
        if (worker.joinable()) worker.join();
    m_workers.clear();
    if (m_writer.joinable()) m_writer.join();
}

void PiecePipeline::Submit(Work work, Retire retire) {
    if (m_workers.empty()) {
        RunInline(work);
        retire();
        return;
    }
    auto task = std::make_shared<PieceTask>();
    task->work = std::move(work);
    task->retire = std::move(retire);
    {
        std::unique_lock lock(m_mutex);
        m_forCaller.wait(lock, [&] { return m_failure || m_inFlight.size() < m_mostInFlight; });
        if (m_failure) std::rethrow_exception(m_failure);
        m_queue.push_back(task);
        m_inFlight.push_back(std::move(task));
    }
    m_forWorkers.notify_one();
    m_forWriter.notify_all();
}

void PiecePipeline::Finish() {
    if (m_workers.empty()) return;
    std::unique_lock lock(m_mutex);
    m_closing = true;
    m_forWriter.notify_all();
    m_forCaller.wait(lock, [&] { return m_failure || m_inFlight.empty(); });
    if (m_failure) std::rethrow_exception(m_failure);
}

void PiecePipeline::RunInline(const Work& work) {
    PieceStream stream(this, kInline);
    stream.m_piece = std::move(m_inlinePiece);
    work(stream);
    if (stream.m_used && stream.m_piece) m_consumer->Take(*stream.m_piece);
    m_inlinePiece = std::move(stream.m_piece);
}

void PiecePipeline::WorkerLoop(unsigned worker) {
    for (;;) {
        std::shared_ptr<PieceTask> task;
        {
            std::unique_lock lock(m_mutex);
            m_forWorkers.wait(lock, [&] { return m_stop || !m_queue.empty(); });
            if (m_stop) return;
            task = std::move(m_queue.front());
            m_queue.pop_front();
            task->worker = worker;
        }
        PieceStream stream(this, worker);
        stream.m_task = task.get();
        std::exception_ptr error;
        try {
            Acquire(stream);
            task->work(stream);
            if (stream.m_used) Hand(stream);
        } catch (const Stopped&) {
            return;
        } catch (...) {
            error = std::current_exception();
        }
        {
            std::lock_guard lock(m_mutex);
            if (stream.m_piece) m_free[worker].push_back(std::move(stream.m_piece));
            task->error = error;
            task->done = true;
        }
        m_forWriter.notify_all();
    }
}

void PiecePipeline::WriterLoop() {
    try {
        for (;;) {
            std::shared_ptr<PieceTask> task;
            {
                std::unique_lock lock(m_mutex);
                m_forWriter.wait(lock, [&] { return m_stop || m_closing || !m_inFlight.empty(); });
                if (m_stop || m_inFlight.empty()) return;
                task = m_inFlight.front();
            }
            TakeAll(*task);
            if (task->error) std::rethrow_exception(task->error);
            task->retire();
            {
                std::lock_guard lock(m_mutex);
                m_inFlight.pop_front();
            }
            m_forCaller.notify_all();
        }
    } catch (const Stopped&) {
    } catch (...) {
        {
            std::lock_guard lock(m_mutex);
            m_failure = std::current_exception();
            m_stop = true;
        }
        WakeWorkers();
        m_forCaller.notify_all();
    }
}

// Takes the chunk's pieces as its worker fills them, until it is done.
void PiecePipeline::TakeAll(PieceTask& task) {
    for (;;) {
        FilledPiece filled;
        {
            std::unique_lock lock(m_mutex);
            m_forWriter.wait(lock, [&] { return m_stop || task.done || !task.filled.empty(); });
            if (m_stop) throw Stopped{};
            if (task.filled.empty()) return;  // done
            filled = std::move(task.filled.front());
            task.filled.pop_front();
        }
        m_consumer->Take(*filled.piece);
        {
            std::lock_guard lock(m_mutex);
            m_free[filled.worker].push_back(std::move(filled.piece));
        }
        m_pieceBack[filled.worker].notify_one();
    }
}

void PiecePipeline::WakeWorkers() {
    m_forWorkers.notify_all();
    for (std::size_t w = 0; w < m_free.size(); ++w) m_pieceBack[w].notify_all();
}

// A piece of the worker's own for the stream, once one is back.
void PiecePipeline::Acquire(PieceStream& stream) {
    if (!m_consumer) return;
    std::unique_lock lock(m_mutex);
    std::vector<std::unique_ptr<MeshPiece>>& pieces = m_free[stream.m_worker];
    m_pieceBack[stream.m_worker].wait(lock, [&] { return m_stop || !pieces.empty(); });
    if (m_stop) throw Stopped{};
    stream.m_piece = std::move(pieces.back());
    pieces.pop_back();
}

// The stream's full piece to the writer; on a worker, another in its place.
void PiecePipeline::Hand(PieceStream& stream) {
    if (!stream.m_piece) return;
    if (stream.m_worker == kInline) {
        m_consumer->Take(*stream.m_piece);
        return;
    }
    {
        std::lock_guard lock(m_mutex);
        stream.m_task->filled.push_back({std::move(stream.m_piece), stream.m_worker});
    }
    m_forWriter.notify_all();
    Acquire(stream);
}

}  // namespace cupolith
