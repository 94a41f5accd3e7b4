// The chunks of a printable mesh built in parallel, and their pieces taken
// in the mesh's order on the caller's thread.
//
// The caller submits chunks in order, as its walk over the nodes cuts
// them. Each chunk's work runs on one of the pipeline's threads (an
// ordered pipeline, parallel/ordered_pipeline.h) and fills pieces through
// its PieceStream; once the chunk is built, the caller hands its pieces to
// the consumer's Take, in order, then calls the chunk's retire. The walk,
// the builds and the writes so overlap. At most `window` chunks are in
// flight, each holding the pieces it filled: the memory does not grow with
// the mesh. With one thread a chunk is built, taken and retired as it is
// submitted, each piece taken as soon as it is full.
//
// Preconditions: a chunk's work reads only data that no one changes while
// the pipeline runs, and writes only its own state, which its retire may
// then read; the consumer's MakePiece may be called from any thread, one
// call at a time; everything else of the consumer, the retires and the
// pipeline itself are used from the caller's thread alone. An exception
// from a work reaches the caller from a later Submit or from Finish, after
// every chunk before it is retired; one from a Take, a retire or the
// caller's own code leaves through the destructor, which drops the chunks
// not begun and waits for the works under way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "mesh/print_mesh.h"
#include "parallel/ordered_pipeline.h"

namespace cupolith {

class PiecePipeline;

// A chunk's way to its pieces.
class PieceStream {
public:
    // The piece to fill now; null when the build only counts.
    MeshPiece* piece();
    // The piece is full: it goes to the consumer, and another takes its place.
    void Next();

    // A stream with no piece, for a build that only counts, on any thread.
    static PieceStream Counting() { return PieceStream(nullptr, nullptr); }

private:
    friend class PiecePipeline;
    PieceStream(PiecePipeline* pipeline, std::vector<std::unique_ptr<MeshPiece>>* filled)
        : m_pipeline(pipeline), m_filled(filled) {}
    // The chunk is built: its last piece goes with the others.
    void End();

    PiecePipeline* m_pipeline;
    // The chunk's full pieces, in order; null when each goes to the
    // consumer at once (one thread).
    std::vector<std::unique_ptr<MeshPiece>>* m_filled;
    std::unique_ptr<MeshPiece> m_piece;
    bool m_used = false;
};

class PiecePipeline {
public:
    using Work = std::function<void(PieceStream&)>;
    using Retire = std::function<void()>;

    // `threads` as the thread policy takes them (parallel/threads.h), the
    // caller's included; `window` chunks in flight at most (0: two a
    // thread). No consumer: the works only count.
    PiecePipeline(unsigned threads, PieceConsumer* consumer, std::size_t window = 0);
    PiecePipeline(const PiecePipeline&) = delete;
    PiecePipeline& operator=(const PiecePipeline&) = delete;

    // The next chunk: its work on a thread, then its pieces and its retire
    // after every earlier chunk's. With the window full, takes the oldest
    // chunk first.
    void Submit(Work work, Retire retire);
    // Takes and retires every chunk in flight.
    void Finish();

private:
    friend class PieceStream;
    struct Chunk {
        Work work;
        Retire retire;
        std::vector<std::unique_ptr<MeshPiece>> filled;
    };

    void Build(Chunk& chunk);
    void TakeAll(Chunk& chunk);
    // A piece to fill, one taken before or a new one; any thread.
    std::unique_ptr<MeshPiece> Acquire();
    void Release(std::unique_ptr<MeshPiece> piece);

    PieceConsumer* m_consumer;
    std::mutex m_poolMutex;
    std::vector<std::unique_ptr<MeshPiece>> m_pool;  // pieces taken, to be filled again
    OrderedPipeline<Chunk> m_chunks;                 // last: its end waits for the works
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
