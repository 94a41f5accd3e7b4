// The chunks of a printable mesh built on worker threads, and their pieces
// taken in the mesh's order by one writing thread.
//
// The caller submits chunks in order, as its walk over the nodes cuts
// them. A worker runs each chunk's work, which fills pieces through its
// PieceStream; every full piece, and the last one, goes to the writing
// thread, which hands the pieces of the oldest chunk to the consumer's Take
// as they come and then calls that chunk's retire. The walk, the builds and
// the writes so overlap. Each worker owns a few pieces and waits for one to
// come back when it has none left, and at most a few chunks are in flight:
// the memory does not grow with the mesh.
//
// Preconditions: a chunk's work reads only data that no one changes while
// the pipeline runs, and writes only its own state, which its retire may
// then read; the consumer and the retires are called from one thread at a
// time, in order, and whatever they change the caller reads only after
// Finish; Submit, Finish and the destructor are called from the thread that
// made the pipeline. An exception from a work, a Take or a retire stops
// the pipeline and reaches the caller from the next Submit or from Finish;
// one on the caller's thread (the walk that submits) leaves through the
// destructor, which stops every thread at its next piece and joins them.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "mesh/print_mesh.h"

namespace cupolith {

class PiecePipeline;
struct PieceTask;  // a chunk in the pipeline

// A chunk's way to its pieces.
class PieceStream {
public:
    // The piece to fill now; null when the build only counts.
    MeshPiece* piece() {
        m_used = true;
        return m_piece.get();
    }
    // The piece is full: it goes to the caller, and another takes its place.
    void Next();

    // A stream with no piece, for a build that only counts, on any thread.
    static PieceStream Counting() { return PieceStream(nullptr, 0); }

private:
    friend class PiecePipeline;
    PieceStream(PiecePipeline* pipeline, unsigned worker) : m_pipeline(pipeline), m_worker(worker) {}

    PiecePipeline* m_pipeline;
    unsigned m_worker;
    std::unique_ptr<MeshPiece> m_piece;
    bool m_used = false;
    PieceTask* m_task = nullptr;
};

// Threads for a build: `threads` as asked, the caller's included; 0 as many
// as pay on this machine, up to a few.
unsigned BuildThreads(unsigned threads);
// Threads for a count, which hands nothing on: `threads` as asked; 0 every
// core.
unsigned CountThreads(unsigned threads);

class PiecePipeline {
public:
    using Work = std::function<void(PieceStream&)>;
    using Retire = std::function<void()>;

    // `threads` the caller's included: with 1 every chunk is built, taken
    // and retired on the caller's thread as it is submitted; with more,
    // threads - 1 workers build and one more thread writes. No consumer:
    // the works only count. `chunkBytes`, what a chunk in flight holds,
    // bounds how many are: fewer when they are large (tall columns).
    PiecePipeline(unsigned threads, PieceConsumer* consumer, std::size_t chunkBytes = 0);
    ~PiecePipeline();
    PiecePipeline(const PiecePipeline&) = delete;
    PiecePipeline& operator=(const PiecePipeline&) = delete;

    // The next chunk: its work on a worker, then its pieces and its retire
    // after every earlier chunk's. Waits while too many are in flight.
    void Submit(Work work, Retire retire);
    // Waits until every chunk is taken and retired.
    void Finish();

private:
    friend class PieceStream;
    void Stop();
    void RunInline(const Work& work);
    void WorkerLoop(unsigned worker);
    void WriterLoop();
    void TakeAll(PieceTask& task);
    void Acquire(PieceStream& stream);
    void Hand(PieceStream& stream);
    void WakeWorkers();

    PieceConsumer* m_consumer;
    std::size_t m_mostInFlight = 0;
    std::mutex m_mutex;
    std::condition_variable m_forWorkers;  // a chunk queued, or stop
    // By worker: one of its pieces back, or stop. Each its own, so that a
    // piece back wakes only its owner: waking every worker for each one
    // kept the writing thread, which sets the pace, in the kernel.
    std::unique_ptr<std::condition_variable[]> m_pieceBack;
    std::condition_variable m_forWriter;             // a chunk submitted, a piece filled, a chunk done, closing or stop
    std::condition_variable m_forCaller;             // a chunk retired, or a failure
    std::deque<std::shared_ptr<PieceTask>> m_queue;  // not started, oldest first
    std::deque<std::shared_ptr<PieceTask>> m_inFlight;            // not retired, oldest first
    std::vector<std::vector<std::unique_ptr<MeshPiece>>> m_free;  // by worker
    bool m_stop = false;
    bool m_closing = false;  // no more chunks come
    std::exception_ptr m_failure;
    std::unique_ptr<MeshPiece> m_inlinePiece;
    std::vector<std::thread> m_workers;
    std::thread m_writer;
};

// A MeshSink for one chunk's builder: numbers the vertices on from the
// chunk's first, puts them and the triangles in the print frame (turning
// the triangles round with the mirror) and fills the stream's pieces.
class ChunkSink : public MeshSink {
public:
    ChunkSink(const PrintSpace& space, std::uint64_t firstVertex, PieceStream& stream)
        : m_space(space), m_next(firstVertex), m_stream(stream) {}

    PrintVertex Vertex(const Point3& position) override {
        const PrintVertex vertex = Listed(m_next++, position);
        if (MeshPiece* piece = m_stream.piece()) {
            piece->Vertex(vertex);
            if (piece->Full()) m_stream.Next();
        }
        return vertex;
    }
    void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) override {
        if (MeshPiece* piece = m_stream.piece()) {
            piece->Triangle(a, c, b);
            if (piece->Full()) m_stream.Next();
        }
    }
    // A vertex another chunk gives: its number and its place, not listed again.
    PrintVertex Listed(std::uint64_t index, const Point3& position) const {
        return {static_cast<std::uint32_t>(index), m_space.ToFrame(position)};
    }
    // The number the next vertex gets.
    std::uint64_t next() const { return m_next; }

private:
    PrintSpace m_space;
    std::uint64_t m_next;
    PieceStream& m_stream;
};

}  // namespace cupolith
