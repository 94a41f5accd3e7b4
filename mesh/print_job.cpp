#include "mesh/print_job.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "parallel/ordered_pipeline.h"
#include "parallel/threads.h"

namespace cupolith {

namespace {

// A second pass that gives other counts than the first would write a file
// that lies about itself: never.
void CheckSameCount(std::uint64_t counted, std::uint64_t built, const char* what) {
    if (counted != built)
        throw std::logic_error(std::string("the ") + what + " gave another number of triangles than counted");
}

// Cells per chunk, by what a cell gives: some four triangles of the solid,
// sixty of the lattice (a joint and two rods): about 32000 triangles a
// chunk, four pieces of the STL's.
constexpr std::uint32_t kSolidCellsPerChunk = 8192;
constexpr std::uint32_t kLatticeCellsPerChunk = 512;

// What one chunk gives when counted.
struct ChunkCount {
    MeshTally tally;
    std::uint64_t vertices = 0;
};

void Add(MeshTally& to, const ChunkCount& chunk) {
    to.vertices += chunk.vertices;
    to.triangles += chunk.tally.triangles;
    to.leftOut += chunk.tally.leftOut;
    to.zMin = std::min(to.zMin, chunk.tally.zMin);
    to.zMax = std::max(to.zMax, chunk.tally.zMax);
    to.across = std::max(to.across, chunk.tally.across);
    to.lowest = std::min(to.lowest, chunk.tally.lowest);
    to.highest = std::max(to.highest, chunk.tally.highest);
}

void Add(SolidResult& to, const SolidResult& chunk) {
    to.triangles += chunk.triangles;
    to.leftOut += chunk.leftOut;
    to.innerFaces += chunk.innerFaces;
    to.folded += chunk.folded;
    to.foldedBy.Add(chunk.foldedBy);
    to.axisEdges.insert(to.axisEdges.end(), chunk.axisEdges.begin(), chunk.axisEdges.end());
    to.edgesOnTheBed += chunk.edgesOnTheBed;
}

void Add(LatticeResult& to, const LatticeResult& chunk) {
    to.triangles += chunk.triangles;
    to.rods += chunk.rods;
    to.joints += chunk.joints;
    to.leftOut += chunk.leftOut;
    to.edgesOnTheBed += chunk.edgesOnTheBed;
}

// How the grid's columns are cut into chunks, the same for the count and
// the build: the build takes each chunk's first vertex from the count, by
// the chunk's index. A grid without rows counts a cell a column, as the
// walks count it.
class ChunkCut {
public:
    ChunkCut(const PrintNodes& nodes, std::uint32_t cellsPerChunk)
        : m_columns(nodes.columns()),
          m_perChunk(ColumnsPerChunk(nodes.rows(), cellsPerChunk)),
          m_cellsPerColumn(std::max<std::uint32_t>(nodes.rows(), 1)) {}

    std::uint32_t chunks() const {
        return static_cast<std::uint32_t>((std::uint64_t{m_columns} + m_perChunk - 1) / m_perChunk);
    }
    std::uint32_t perChunk() const { return m_perChunk; }
    std::uint32_t First(std::uint32_t index) const { return index * m_perChunk; }
    std::uint32_t Columns(std::uint32_t index) const { return std::min(m_perChunk, m_columns - First(index)); }
    std::uint64_t Cells(std::uint32_t index) const { return Columns(index) * m_cellsPerColumn; }

private:
    std::uint32_t m_columns;
    std::uint32_t m_perChunk;
    std::uint64_t m_cellsPerColumn;
};

// What the chunks of a build in flight may hold between them, their nodes
// and their pieces: enough chunks of the lattice for its builds to keep
// ahead of the STL's writes, few enough that the solid's pieces are still
// in the cache when written (measured on a million cells: 16 MB slowed the
// lattice by 5%, 32 MB the solid by 8%).
constexpr std::uint64_t kBytesInFlight = std::uint64_t{24} << 20;
// The most a format's pieces hold per triangle: an STL facet.
constexpr std::uint64_t kPieceBytesPerTriangle = 50;
// Chunks a count keeps in flight per thread: a count's are small, and a
// slow chunk holds up the threads only once they all wait for its turn.
constexpr std::size_t kCountsPerThread = 8;

// How a build runs: on `threads` threads, `window` chunks in flight.
struct BuildPlan {
    unsigned threads;
    std::size_t window;
};

// As many chunks in flight as fit in kBytesInFlight, at most two a thread
// and at least two; a chunk that alone takes more (columns taller than many
// thousand rows) is built on the caller's thread alone, each of its pieces
// taken as soon as it is full.
BuildPlan PlanBuild(unsigned threads, const ChunkCut& cut, std::uint32_t rows, std::uint64_t mostTriangles) {
    const unsigned count = WriteThreads(threads);
    const std::uint64_t nodes = (std::uint64_t{cut.perChunk()} + 1) * (std::uint64_t{rows} + 1) * sizeof(PrintNode);
    const std::uint64_t fit = kBytesInFlight / (nodes + mostTriangles * kPieceBytesPerTriangle);
    if (count == 1 || fit == 0) return {1, 1};
    return {count, static_cast<std::size_t>(std::clamp<std::uint64_t>(fit, 2, 2 * std::uint64_t{count}))};
}

// Every chunk of the grid's columns: its nodes evaluated and `build` run
// on the pipeline's threads, its result then to `retire` on the caller's
// thread, in the order of the chunks, and its cells counted done in
// `progress` there. `start` gives each chunk's first vertex, on the
// caller's thread and in order too.
// `mostTriangles`, the most one chunk gives, bounds the chunks in flight.
template <class Result>
void EachChunk(const PrintNodes& nodes, std::uint32_t cellsPerChunk, unsigned threads, std::uint64_t mostTriangles,
               PieceConsumer* consumer, OrderedSink& progress,
               const std::function<std::uint64_t(std::uint32_t index)>& start,
               const std::function<Result(const ColumnChunk&, std::uint64_t start, PieceStream&)>& build,
               const std::function<void(const ColumnChunk&, const Result&)>& retire) {
    const ChunkCut cut(nodes, cellsPerChunk);
    const BuildPlan plan = PlanBuild(threads, cut, nodes.rows(), mostTriangles);
    PiecePipeline pipeline(plan.threads, consumer, plan.window);
    for (std::uint32_t index = 0; index < cut.chunks(); ++index) {
        std::shared_ptr<ColumnChunk> chunk = nodes.Chunk(index, cut.First(index), cut.Columns(index));
        auto result = std::make_shared<Result>();
        pipeline.Submit(
            [chunk, result, firstVertex = start(index), &nodes, &build](PieceStream& stream) {
                nodes.Fill(*chunk);
                *result = build(*chunk, firstVertex, stream);
            },
            [chunk, result, &retire, &progress, cells = cut.Cells(index)] {
                retire(*chunk, *result);
                chunk->nodes = {};
                progress.CellsDone(cells);
            });
    }
    pipeline.Finish();
}

// Every chunk of the grid's columns counted on `threads` threads, the
// caller's among them. Each result goes to `retire` in the order of the
// chunks, and its cells to `progress`, on the caller's thread; a count made
// again counts no cells, but still asks the progress. `start` as for
// EachChunk.
template <class Result>
void CountChunks(const PrintNodes& nodes, std::uint32_t cellsPerChunk, unsigned threads, OrderedSink& progress,
                 bool countCells, const std::function<std::uint64_t(std::uint32_t index)>& start,
                 const std::function<Result(const ColumnChunk&, std::uint64_t start)>& count,
                 const std::function<void(const Result&)>& retire) {
    struct Counted {
        std::uint32_t index = 0;
        std::uint64_t start = 0;
        Result result{};
    };
    const ChunkCut cut(nodes, cellsPerChunk);
    threads = WriteThreads(threads);
    // One node buffer a thread, its room kept from chunk to chunk.
    std::vector<std::vector<PrintNode>> buffers(threads);
    OrderedPipeline<Counted> pipeline(
        threads, kCountsPerThread * threads,
        [&](Counted& counted, unsigned thread) {
            const std::uint32_t index = counted.index;
            const std::shared_ptr<ColumnChunk> chunk = nodes.Chunk(index, cut.First(index), cut.Columns(index));
            chunk->nodes = std::move(buffers[thread]);
            nodes.Fill(*chunk);
            counted.result = count(*chunk, counted.start);
            buffers[thread] = std::move(chunk->nodes);
        },
        [&](Counted& counted) {
            retire(counted.result);
            if (countCells)
                progress.CellsDone(cut.Cells(counted.index));
            else
                progress.StillWriting();
        });
    for (std::uint32_t index = 0; index < cut.chunks(); ++index) {
        Counted& counted = pipeline.Next();
        counted.index = index;
        counted.start = start(index);
        pipeline.Submit();
    }
    pipeline.Finish();
}

// Where each chunk's vertices begin, from the count, for the build.
std::uint64_t StartOf(const std::vector<std::uint64_t>& starts, std::uint32_t index, const char* mesh) {
    if (index >= starts.size()) throw std::logic_error(std::string("the ") + mesh + " has more chunks than counted");
    return starts[index];
}

// A parallel build's pieces, straight to a sink on the caller's thread:
// the build then runs there alone, so the sink sees the mesh in order.
class ForwardingPiece : public MeshPiece {
public:
    explicit ForwardingPiece(MeshSink& target) : m_target(target) {}
    void Vertex(const PrintVertex& vertex) override {
        if (m_target.Vertex(vertex.position).index != vertex.index)
            throw std::logic_error("a print mesh's sink numbered its vertices otherwise than in order from 0");
    }
    void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) override {
        m_target.Triangle(a, b, c);
    }
    bool Full() const override { return false; }

private:
    MeshSink& m_target;
};

class Forwarding : public PieceConsumer {
public:
    explicit Forwarding(MeshSink& target) : m_target(target) {}
    std::unique_ptr<MeshPiece> MakePiece() override { return std::make_unique<ForwardingPiece>(m_target); }
    void Take(MeshPiece&) override {}

private:
    MeshSink& m_target;
};

// The farthest a lattice's vertex lies from its node: the largest radius.
double LargestLatticeRadius() {
    const LatticeRadii& r = kLatticeRadii;
    return std::max({r.meridian[0], r.meridian[1], r.parallel[0], r.parallel[1], r.mainDiagonal, r.secondaryDiagonal,
                     r.joint[0], r.joint[1], r.joint[2], r.joint[3]});
}

// Whether `held` holds every node a count took. A rule that holds a
// number holds every one nearer 0, so the count's farthest coordinates
// decide for all.
bool EveryNodeHeld(const MeshTally& tally, const HeldNodes& held) {
    if (!(tally.zMin <= tally.zMax)) return true;  // no node
    return held.Holds({tally.across, tally.across, tally.zMax}) && held.Holds({tally.across, tally.across, tally.zMin});
}

}  // namespace

PrintJob::PrintJob(const CDomeShape& shape, const GridPlan& grids, const PrintSettings& settings, unsigned threads,
                   NumberRule holds)
    : m_shape(shape), m_settings(settings), m_threads(WriteThreads(threads)), m_holds(holds) {
    if (grids.face && grids.face->columns > 0 && grids.face->rows > 0) m_faceGrid = grids.face;
    if (grids.wire && grids.wire->columns > 0) m_wireGrid = grids.wire;
}

std::uint64_t PrintJob::cells() const {
    std::uint64_t cells = 0;
    if (m_faceGrid) cells += std::uint64_t{m_faceGrid->columns} * m_faceGrid->rows;
    if (m_wireGrid) cells += std::uint64_t{m_wireGrid->columns} * std::max<std::uint32_t>(m_wireGrid->rows, 1);
    return 2 * cells;
}

void PrintJob::Count(OrderedSink& progress) {
    m_progress = &progress;
    if (m_faceGrid) CountFace(true);
    if (m_wireGrid) CountWire(true);
    // Scaled and stood on z = 0 by every vertex written, so that what a
    // slicer measures is the height asked for.
    double low = std::min(m_faceTally.lowest, m_wireTally.lowest);
    const double high = std::max(m_faceTally.highest, m_wireTally.highest);
    if (m_solid && m_solid->foot() && std::isfinite(low)) {
        low -= std::fabs(m_settings.thickness);
        m_faceTally.lowest = low;
    }
    // A dome without height, or without a writable node, is scaled at
    // heightMm per dome unit.
    m_space.scale = high > low && std::isfinite(high - low) ? m_settings.heightMm / (high - low) : m_settings.heightMm;
    m_space.floor = std::isfinite(low) ? low : 0;
    if (m_holds) {
        // At that scale the format's numbers may not hold every node (a dome
        // far wider than high): a mesh with one they do not is counted again
        // without those, at the same scale.
        m_faceHeld = HeldNodes{m_holds, m_space, std::fabs(m_settings.thickness)};
        m_wireHeld = HeldNodes{m_holds, m_space, LargestLatticeRadius()};
        if (m_faceGrid && !EveryNodeHeld(m_faceTally, m_faceHeld)) CountFace(false);
        if (m_wireGrid && !EveryNodeHeld(m_wireTally, m_wireHeld)) CountWire(false);
    }
    // Once the counts are final: a count makes the solid anew.
    if (m_solid) m_solid->SetFloor(m_space.floor);
}

void PrintJob::CountFace(bool first) {
    // With the normals: the inner skin's heights set the scale.
    const PrintNodes nodes(m_shape, NodeGridOf(*m_faceGrid), true, first ? HeldNodes{} : m_faceHeld);
    m_solid = std::make_unique<SolidMesh>(m_settings.thickness, m_settings.foot,
                                          FoldCauses(m_shape, NodeGridOf(*m_faceGrid)));
    m_faceTally = MeshTally{};
    m_faceStarts.clear();
    m_faceMostTriangles = 0;
    const std::uint64_t perChunk = ColumnsPerChunk(nodes.rows(), kSolidCellsPerChunk);
    const std::uint64_t perColumn = 2 * (std::uint64_t{nodes.rows()} + 1) + (m_settings.foot ? 2 : 0);
    CountChunks<ChunkCount>(
        nodes, kSolidCellsPerChunk, m_threads, *m_progress, first,
        // Any start counts alike; this one, as many vertices as the
        // columns before could have, numbers the column before the
        // chunk from 0 up.
        [&](std::uint32_t index) { return index * perChunk * perColumn; },
        [this](const ColumnChunk& chunk, std::uint64_t start) {
            ChunkCount count;
            PieceStream stream = PieceStream::Counting();
            ChunkSink sink(m_space, start, stream);
            const SolidResult result = m_solid->Build(chunk, sink, false, &count.tally);
            count.vertices = sink.next() - start;
            count.tally.triangles = result.triangles;
            count.tally.leftOut = result.leftOut;
            return count;
        },
        [this](const ChunkCount& count) {
            m_faceStarts.push_back(m_faceTally.vertices);
            m_faceMostTriangles = std::max(m_faceMostTriangles, count.tally.triangles);
            Add(m_faceTally, count);
        });
}

void PrintJob::CountWire(bool first) {
    const PrintNodes nodes(m_shape, NodeGridOf(*m_wireGrid), false, first ? HeldNodes{} : m_wireHeld);
    const WireGrid& g = *m_wireGrid;
    const LatticeLayout layout{g.meridianPeriod, g.parallelPeriod, m_shape.m_MainDiagonal != 0.0,
                               m_shape.m_SecondaryDiagonal != 0.0};
    m_lattice = std::make_unique<LatticeMesh>(layout);
    m_wireTally = MeshTally{};
    m_wireStarts.clear();
    m_wireMostTriangles = 0;
    CountChunks<ChunkCount>(
        nodes, kLatticeCellsPerChunk, m_threads, *m_progress, first, [](std::uint32_t) { return std::uint64_t{0}; },
        [this](const ColumnChunk& chunk, std::uint64_t) {
            ChunkCount count;
            const LatticeResult result = m_lattice->Build(chunk, nullptr, &count.tally);
            count.vertices = result.rods * kRodVertices + result.joints * kJointVertices;
            count.tally.triangles = result.triangles;
            count.tally.leftOut = result.leftOut;
            return count;
        },
        [this](const ChunkCount& count) {
            m_wireStarts.push_back(m_wireTally.vertices);
            m_wireMostTriangles = std::max(m_wireMostTriangles, count.tally.triangles);
            Add(m_wireTally, count);
        });
}

SolidResult PrintJob::BuildFaceOn(unsigned threads, PieceConsumer& consumer) {
    if (!m_solid || !m_progress) throw std::logic_error("the solid built before it was counted");
    const PrintNodes nodes(m_shape, NodeGridOf(*m_faceGrid), true, m_faceHeld);
    SolidResult result;
    EachChunk<SolidResult>(
        nodes, kSolidCellsPerChunk, threads, m_faceMostTriangles, &consumer, *m_progress,
        [this](std::uint32_t index) { return StartOf(m_faceStarts, index, "solid"); },
        [this](const ColumnChunk& chunk, std::uint64_t start, PieceStream& stream) {
            ChunkSink sink(m_space, start, stream);
            return m_solid->Build(chunk, sink, true, nullptr);
        },
        [&](const ColumnChunk&, const SolidResult& chunk) { Add(result, chunk); });
    CheckSameCount(m_faceTally.triangles, result.triangles, "solid");
    result.sharedEdges = SharedAxisEdges(std::move(result.axisEdges));
    result.axisEdges = {};
    return result;
}

LatticeResult PrintJob::BuildWireOn(unsigned threads, PieceConsumer& consumer) {
    if (!m_lattice || !m_progress) throw std::logic_error("the lattice built before it was counted");
    const PrintNodes nodes(m_shape, NodeGridOf(*m_wireGrid), false, m_wireHeld);
    LatticeResult result;
    EachChunk<LatticeResult>(
        nodes, kLatticeCellsPerChunk, threads, m_wireMostTriangles, &consumer, *m_progress,
        [this](std::uint32_t index) { return StartOf(m_wireStarts, index, "lattice"); },
        [this](const ColumnChunk& chunk, std::uint64_t start, PieceStream& stream) {
            ChunkSink sink(m_space, start, stream);
            return m_lattice->Build(chunk, &sink, nullptr);
        },
        [&](const ColumnChunk&, const LatticeResult& chunk) { Add(result, chunk); });
    CheckSameCount(m_wireTally.triangles, result.triangles, "lattice");
    return result;
}

SolidResult PrintJob::BuildFace(PieceConsumer& consumer) { return BuildFaceOn(m_threads, consumer); }
LatticeResult PrintJob::BuildWire(PieceConsumer& consumer) { return BuildWireOn(m_threads, consumer); }

SolidResult PrintJob::BuildFace(MeshSink& target) {
    Forwarding forwarding(target);
    return BuildFaceOn(1, forwarding);
}

LatticeResult PrintJob::BuildWire(MeshSink& target) {
    Forwarding forwarding(target);
    return BuildWireOn(1, forwarding);
}

}  // namespace cupolith
