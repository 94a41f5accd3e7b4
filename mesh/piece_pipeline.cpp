#include "mesh/piece_pipeline.h"

#include <utility>

#include "parallel/threads.h"

namespace cupolith {

namespace {

// Chunks in flight per thread when the caller leaves it to the pipeline:
// one being built, one built and waiting for its turn.
constexpr std::size_t kChunksPerThread = 2;

}  // namespace

MeshPiece* PieceStream::piece() {
    if (!m_pipeline) return nullptr;
    if (!m_piece) m_piece = m_pipeline->Acquire();
    m_used = true;
    return m_piece.get();
}

void PieceStream::Next() {
    if (!m_piece) return;
    if (m_filled) {
        m_filled->push_back(std::move(m_piece));
    } else {
        // One thread: the piece goes to the consumer now, and is filled
        // again once taken.
        m_pipeline->m_consumer->Take(*m_piece);
    }
    m_used = false;
}

void PieceStream::End() {
    if (m_used) Next();
    if (m_piece) m_pipeline->Release(std::move(m_piece));
}

PiecePipeline::PiecePipeline(unsigned threads, PieceConsumer* consumer, std::size_t window)
    : m_consumer(consumer),
      m_chunks(
          threads, window > 0 ? window : kChunksPerThread * WriteThreads(threads),
          [this](Chunk& chunk, unsigned) { Build(chunk); }, [this](Chunk& chunk) { TakeAll(chunk); }) {}

void PiecePipeline::Submit(Work work, Retire retire) {
    Chunk& chunk = m_chunks.Next();
    chunk.work = std::move(work);
    chunk.retire = std::move(retire);
    m_chunks.Submit();
}

void PiecePipeline::Finish() { m_chunks.Finish(); }

void PiecePipeline::Build(Chunk& chunk) {
    PieceStream stream(m_consumer ? this : nullptr, m_chunks.threads() > 1 ? &chunk.filled : nullptr);
    chunk.work(stream);
    stream.End();
}

void PiecePipeline::TakeAll(Chunk& chunk) {
    for (std::unique_ptr<MeshPiece>& piece : chunk.filled) {
        m_consumer->Take(*piece);
        Release(std::move(piece));
    }
    chunk.filled.clear();
    // What they hold (a chunk's nodes, its result) goes once retired.
    chunk.work = nullptr;
    const Retire retire = std::move(chunk.retire);
    chunk.retire = nullptr;
    retire();
}

std::unique_ptr<MeshPiece> PiecePipeline::Acquire() {
    std::lock_guard lock(m_poolMutex);
    if (m_pool.empty()) return m_consumer->MakePiece();
    std::unique_ptr<MeshPiece> piece = std::move(m_pool.back());
    m_pool.pop_back();
    return piece;
}

void PiecePipeline::Release(std::unique_ptr<MeshPiece> piece) {
    std::lock_guard lock(m_poolMutex);
    m_pool.push_back(std::move(piece));
}

}  // namespace cupolith
