// The hand-over between the threads of a print build: chunks built on
// several threads into pieces, the pieces taken in order on the caller's
// thread however the threads race, and a failure anywhere reaching the
// caller with every thread stopped.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "mesh/piece_pipeline.h"

using namespace cupolith;

namespace {

constexpr std::size_t kPerPiece = 5;

// Records the triangles' first indices, which the works number in order.
class RecordingPiece : public MeshPiece {
public:
    void Vertex(const PrintVertex&) override {}
    void Triangle(const PrintVertex& a, const PrintVertex&, const PrintVertex&) override { numbers.push_back(a.index); }
    bool Full() const override { return numbers.size() == kPerPiece; }
    std::vector<std::uint32_t> numbers;
};

class Recording : public PieceConsumer {
public:
    std::unique_ptr<MeshPiece> MakePiece() override { return std::make_unique<RecordingPiece>(); }
    void Take(MeshPiece& piece) override {
        auto& recorded = static_cast<RecordingPiece&>(piece);
        if (failAt >= 0 && pieces == static_cast<std::size_t>(failAt)) throw std::runtime_error("no room");
        ++pieces;
        taken.insert(taken.end(), recorded.numbers.begin(), recorded.numbers.end());
        recorded.numbers.clear();
    }
    std::vector<std::uint32_t> taken;
    std::size_t pieces = 0;
    long failAt = -1;
};

// Chunk k gives a number of triangles that varies from chunk to chunk,
// none at all for some, several pieces' worth for others.
std::uint32_t TrianglesOf(std::uint32_t chunk) { return (chunk * 7) % 23; }

// Submits `chunks` chunks whose works number their triangles on from the
// chunk's first; `throwAt` makes that chunk's work throw.
void SubmitChunks(PiecePipeline& pipeline, std::uint32_t chunks, std::vector<std::uint32_t>& retired,
                  long throwAt = -1) {
    std::uint32_t first = 0;
    for (std::uint32_t k = 0; k < chunks; ++k) {
        const std::uint32_t count = TrianglesOf(k);
        pipeline.Submit(
            [=](PieceStream& stream) {
                if (static_cast<long>(k) == throwAt) throw std::logic_error("chunk failed");
                for (std::uint32_t t = 0; t < count; ++t) {
                    // Some workers slower than others, so that they overtake.
                    if (k % 3 == 0 && t % 4 == 0) std::this_thread::yield();
                    MeshPiece* piece = stream.piece();
                    if (!piece) continue;
                    const PrintVertex v{first + t, {0, 0, 0}};
                    piece->Triangle(v, v, v);
                    if (piece->Full()) stream.Next();
                }
            },
            [&retired, k] { retired.push_back(k); });
        first += count;
    }
    pipeline.Finish();
}

std::uint32_t TotalOf(std::uint32_t chunks) {
    std::uint32_t total = 0;
    for (std::uint32_t k = 0; k < chunks; ++k) total += TrianglesOf(k);
    return total;
}

TEST(PiecePipeline, PiecesAndRetiresComeInOrderForEveryThreadCount) {
    constexpr std::uint32_t kChunks = 300;
    for (unsigned threads : {1u, 2u, 3u, 8u, 0u}) {
        SCOPED_TRACE(threads);
        Recording consumer;
        std::vector<std::uint32_t> retired;
        PiecePipeline pipeline(threads, &consumer);
        SubmitChunks(pipeline, kChunks, retired);
        ASSERT_EQ(consumer.taken.size(), TotalOf(kChunks));
        for (std::uint32_t t = 0; t < consumer.taken.size(); ++t) ASSERT_EQ(consumer.taken[t], t);
        ASSERT_EQ(retired.size(), kChunks);
        for (std::uint32_t k = 0; k < kChunks; ++k) ASSERT_EQ(retired[k], k);
    }
}

TEST(PiecePipeline, WithoutAConsumerTheWorksOnlyCount) {
    for (unsigned threads : {1u, 4u}) {
        std::vector<std::uint32_t> retired;
        PiecePipeline pipeline(threads, nullptr);
        SubmitChunks(pipeline, 50, retired);
        EXPECT_EQ(retired.size(), 50u);
    }
}

// The pieces and the retires come on the caller's thread, whatever the
// threads that build; on one thread, each piece as soon as it is full.
TEST(PiecePipeline, TheCallersThreadTakesThePieces) {
    const std::thread::id caller = std::this_thread::get_id();
    for (unsigned threads : {1u, 4u}) {
        SCOPED_TRACE(threads);
        class OnCaller : public Recording {
        public:
            explicit OnCaller(std::thread::id caller) : m_caller(caller) {}
            void Take(MeshPiece& piece) override {
                EXPECT_EQ(std::this_thread::get_id(), m_caller);
                Recording::Take(piece);
            }

        private:
            std::thread::id m_caller;
        } consumer(caller);
        std::vector<std::size_t> takenWhileBuilding;
        PiecePipeline pipeline(threads, &consumer);
        for (std::uint32_t k = 0; k < 30; ++k)
            pipeline.Submit(
                [&, k](PieceStream& stream) {
                    for (std::uint32_t t = 0; t < 3 * kPerPiece; ++t) {
                        const PrintVertex v{static_cast<std::uint32_t>(3 * kPerPiece * k + t), {0, 0, 0}};
                        stream.piece()->Triangle(v, v, v);
                        if (stream.piece()->Full()) stream.Next();
                    }
                    if (threads == 1) takenWhileBuilding.push_back(consumer.pieces);
                },
                [&] { EXPECT_EQ(std::this_thread::get_id(), caller); });
        pipeline.Finish();
        ASSERT_EQ(consumer.taken.size(), 30 * 3 * kPerPiece);
        for (std::uint32_t t = 0; t < consumer.taken.size(); ++t) ASSERT_EQ(consumer.taken[t], t);
        for (std::size_t k = 0; k < takenWhileBuilding.size(); ++k) EXPECT_EQ(takenWhileBuilding[k], 3 * (k + 1));
    }
}

// A work that throws: the caller gets its exception, from a later Submit or
// from Finish, and no chunk after it is retired.
TEST(PiecePipeline, AFailedChunkReachesTheCaller) {
    for (unsigned threads : {1u, 2u, 4u, 8u}) {
        SCOPED_TRACE(threads);
        Recording consumer;
        std::vector<std::uint32_t> retired;
        PiecePipeline pipeline(threads, &consumer);
        EXPECT_THROW(SubmitChunks(pipeline, 200, retired, 37), std::logic_error);
        ASSERT_EQ(retired.size(), 37u);
        for (std::uint32_t k = 0; k < 37; ++k) EXPECT_EQ(retired[k], k);
    }
}

// The consumer fails (the disk is full): the writing thread stops, the
// caller gets the failure, the workers waiting for pieces are let go.
TEST(PiecePipeline, AFailedTakeReachesTheCaller) {
    for (unsigned threads : {1u, 2u, 4u, 8u}) {
        SCOPED_TRACE(threads);
        Recording consumer;
        consumer.failAt = 10;
        std::vector<std::uint32_t> retired;
        PiecePipeline pipeline(threads, &consumer);
        EXPECT_THROW(SubmitChunks(pipeline, 400, retired), std::runtime_error);
        EXPECT_EQ(consumer.pieces, 10u);
    }
}

// The caller's walk throws between two chunks (a cancel): leaving the
// pipeline stops and joins every thread, whatever they were doing.
TEST(PiecePipeline, LeavingEarlyStopsEveryThread) {
    for (unsigned threads : {2u, 4u, 8u}) {
        Recording consumer;
        std::atomic<int> started{0};
        {
            PiecePipeline pipeline(threads, &consumer);
            for (std::uint32_t k = 0; k < 20; ++k)
                pipeline.Submit(
                    [&](PieceStream& stream) {
                        ++started;
                        for (std::uint32_t t = 0; t < 40; ++t) {
                            const PrintVertex v{t, {0, 0, 0}};
                            stream.piece()->Triangle(v, v, v);
                            if (stream.piece()->Full()) stream.Next();
                        }
                    },
                    [] {});
        }
        EXPECT_GT(started.load(), 0);
    }
}

}  // namespace
