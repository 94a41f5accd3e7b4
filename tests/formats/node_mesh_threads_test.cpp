// The node-mesh formats (the mesh2, the OBJ, the glTF) walk the grid in
// pieces on several threads: the file must not depend on how many, a
// failure on any thread must stop them all, and a cancel must leave the
// previous file as it was.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dome_writer.h"
#include "io/atomic_file.h"
#include "io/memory_sink.h"
#include "mesh/node_mesh.h"
#include "parallel/threads.h"
#include "render/render_dome.h"
#include "tests/formats/format_test_support.h"
#include "tests/render/povray_stand_in.h"
#include "tests/support/mesh_shapes.h"

using namespace cupolith;

namespace {

constexpr FaceFormat kNodeMeshFormats[] = {FaceFormat::Mesh2, FaceFormat::Obj, FaceFormat::Gltf};
constexpr unsigned kThreadCounts[] = {2, 3, 8, 0};

struct Written {
    std::string bytes;
    WriteReport report;
};

Written WriteWith(const CDomeShape& original, FaceFormat format, unsigned threads) {
    CDomeShape shape = original;
    TempFolder folder;
    WriteOptions options;
    options.folder = folder.path();
    options.threads = threads;
    Written written;
    written.report = WriteDome(shape, "Dome", options, format);
    if (written.report.written) written.bytes = ReadWhole(written.report.path);
    return written;
}

TEST(NodeMeshThreads, SameFileOnEveryThreadCount) {
    for (const NamedShape& named : NodeMeshShapes()) {
        for (FaceFormat format : kNodeMeshFormats) {
            SCOPED_TRACE(named.name + ", " + std::string(FaceFormatName(format)));
            const Written one = WriteWith(named.shape, format, 1);
            ASSERT_TRUE(one.report.written);
            for (unsigned threads : kThreadCounts) {
                SCOPED_TRACE("threads " + std::to_string(threads));
                const Written many = WriteWith(named.shape, format, threads);
                EXPECT_TRUE(SameText(many.bytes, one.bytes));
                EXPECT_EQ(many.report.elements, one.report.elements);
                EXPECT_EQ(many.report.leftOut, one.report.leftOut);
            }
        }
    }
}

// The table reaches every place it is meant to: nodes left out, and files
// with something to draw.
TEST(NodeMeshThreads, TheShapesLeaveOutAndDraw) {
    std::uint64_t leftOut = 0, drawn = 0;
    for (const NamedShape& named : NodeMeshShapes()) {
        const Written obj = WriteWith(named.shape, FaceFormat::Obj, 1);
        leftOut += obj.report.leftOut;
        drawn += obj.report.elements > 0 ? 1 : 0;
    }
    EXPECT_GT(leftOut, 0u);
    EXPECT_GT(drawn, NodeMeshShapes().size() / 2);
}

// Render writes the mesh2 with a progress callback of its own and the
// threads left to the writer: POV-Ray gets the very file one thread writes.
TEST(NodeMeshThreads, RenderGivesPovRayTheSameMesh2) {
    TempFolder folder;
    const std::filesystem::path copy = folder / "copy";
    std::filesystem::create_directory(copy);
    const std::filesystem::path povray =
        WriteScript(folder / "povray", "cp ./*.INC '" + copy.string() + "/'\nexit 1\n");
    for (const char* name : {"default", "etoile with diagonals", "no value at the waist", "tall"}) {
        SCOPED_TRACE(name);
        CDomeShape shape;
        for (const NamedShape& named : NodeMeshShapes())
            if (named.name == name) shape = named.shape;
        RenderWatch watch;
        watch.stop = [] { return false; };
        RenderDome(shape, "Dome", RenderSize{64, 48}, povray, watch);
        const Written one = WriteWith(shape, FaceFormat::Mesh2, 1);
        EXPECT_TRUE(SameText(ReadWhole(copy / "Dome.INC"), one.bytes));
        std::filesystem::remove(copy / "Dome.INC");
    }
}

// --- failures on the threads ---

constexpr std::string_view kOldContent = "the previous dome\n";

class NodeMeshFailure : public ::testing::TestWithParam<FaceFormat> {
protected:
    void SetUp() override {
        SetGrid(shape, 5, 20, 4, 40, 3);  // 500 x 160 cells, the wire on them
        shape.m_Smooth = 1;
        WriteFile(folder / Target(), kOldContent);
    }

    std::string Target() const { return "Dome" + ExtensionOf(GetParam()); }

    WriteReport Write(std::function<bool(std::uint64_t, std::uint64_t)> progress, unsigned threads = 4) {
        WriteOptions options;
        options.folder = folder.path();
        options.threads = threads;
        options.progress = std::move(progress);
        CDomeShape copy = shape;
        return WriteDome(copy, "Dome", options, GetParam());
    }

    void ExpectUntouched() {
        EXPECT_EQ(ReadWhole(folder / Target()), std::string(kOldContent));
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{Target()});
    }

    TempFolder folder;
    CDomeShape shape;
};

// A cancel heard in any walk of the grid, the first to the last, stops
// every thread and keeps the previous file.
TEST_P(NodeMeshFailure, CancelInAnyWalkKeepsTheOldFile) {
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    {
        TempFolder probe;
        WriteOptions options;
        options.folder = probe.path();
        options.threads = 4;
        options.progress = [&](std::uint64_t done, std::uint64_t total) {
            calls.emplace_back(done, total);
            return true;
        };
        CDomeShape copy = shape;
        ASSERT_TRUE(WriteDome(copy, "Dome", options, GetParam()).written);
    }
    ASSERT_GT(calls.size(), 10u);
    // The progress rises through the walks to the total.
    for (std::size_t k = 1; k < calls.size(); ++k) EXPECT_LE(calls[k - 1].first, calls[k].first);
    EXPECT_EQ(calls.back().first, calls.back().second);
    EXPECT_LT(calls[calls.size() / 4].first, calls.back().second / 2);
    const std::size_t n = calls.size();
    for (std::size_t stopAt : {std::size_t{1}, n / 5, n / 2, 4 * n / 5, n - 1, n}) {
        SCOPED_TRACE("cancelled at call " + std::to_string(stopAt) + " of " + std::to_string(n));
        std::size_t made = 0;
        EXPECT_THROW(Write([&](std::uint64_t, std::uint64_t) { return ++made < stopAt; }), WriteCancelled);
        EXPECT_EQ(made, stopAt);
        ExpectUntouched();
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, NodeMeshFailure, ::testing::ValuesIn(kNodeMeshFormats),
                         [](const auto& info) { return std::string(FaceFormatName(info.param)); });

// A visitor that fails on one piece, as a formatter that runs out of memory
// or finds a count too large would.
template <typename Failure>
class FailingPiece : public PieceVisitor {
public:
    FailingPiece(std::uint64_t failAt, std::atomic<int>& made) : m_failAt(failAt) { ++made; }
    void BeginPiece(std::uint64_t piece, TextChunk& out) override {
        if (piece == m_failAt) throw Failure("piece " + std::to_string(piece) + " fails");
        out.Append("piece " + std::to_string(piece) + "\n");
    }
    void Vertex(const MeshVertex&) override {}

private:
    std::uint64_t m_failAt;
};

template <typename Failure>
void ExpectPieceFailureStopsTheWalk(const char* what) {
    SCOPED_TRACE(what);
    CDomeShape shape;
    const NodeGrid grid{500, 40, (PI_LITERAL + PI_LITERAL) / 500, 1.0 / 40};
    for (unsigned threads : {2u, 4u, 8u}) {
        MeshPieces probe(shape, grid, VertexSharing::Nodes, false, 2000, threads, 1);
        ASSERT_GT(probe.pieces(), 2 * threads);
        for (std::uint64_t failAt : {std::uint64_t{0}, probe.pieces() / 2, probe.pieces() - 1}) {
            SCOPED_TRACE("threads " + std::to_string(threads) + ", piece " + std::to_string(failAt));
            TempFolder folder;
            std::atomic<int> made{0};
            {
                AtomicFile file(folder / "Dome.obj");
                OrderedSink sink(file, {}, 0);
                MeshPieces pieces(shape, grid, VertexSharing::Nodes, false, 2000, threads, 1);
                MeshParts parts;
                parts.triangles = false;
                parts.normals = false;
                EXPECT_THROW(
                    pieces.Walk(sink, parts, 8, [&] { return std::make_unique<FailingPiece<Failure>>(failAt, made); }),
                    Failure);
            }
            // One visitor a thread the walk runs on: those asked for, no
            // more than the cores the process may use.
            EXPECT_EQ(made.load(), static_cast<int>(WriteThreads(threads)));
            EXPECT_TRUE(folder.Entries().empty());
        }
    }
}

TEST(NodeMeshPieces, AFailureOnAnyThreadStopsTheWalkAndLeavesNoFile) {
    ExpectPieceFailureStopsTheWalk<std::runtime_error>("runtime_error");
    ExpectPieceFailureStopsTheWalk<GridTooLarge>("GridTooLarge");
}

// What a walk visits, as fixed records of numbers rather than text, which
// a test build takes long to format: vertices with their numbers and
// nodes, triangles and lines by their vertices (and nodes).
struct VisitRecord {
    std::uint64_t kind;
    std::uint64_t n[6];
};
static_assert(sizeof(VisitRecord) == 56, "records without padding compare as bytes");

std::string_view Bytes(const VisitRecord& record) { return {reinterpret_cast<const char*>(&record), sizeof record}; }
std::uint64_t Node(std::uint32_t column, std::uint32_t row) { return (std::uint64_t{column} << 32) | row; }
VisitRecord VertexRecord(const MeshVertex& v) { return {1, {v.index, Node(v.column, v.row), 0, 0, 0, 0}}; }
VisitRecord TriangleRecord(const MeshTriangle& t) {
    VisitRecord record{2, {}};
    for (int k = 0; k < 3; ++k) {
        record.n[2 * k] = t.corner[k].vertex;
        record.n[2 * k + 1] = Node(t.corner[k].column, t.corner[k].row);
    }
    return record;
}
VisitRecord LineRecord(std::uint64_t a, std::uint64_t b) { return {3, {a, b, 0, 0, 0, 0}}; }

class Recorder : public MeshVisitor {
public:
    void Vertex(const MeshVertex& v) override { vertices += Bytes(VertexRecord(v)); }
    void Triangle(const MeshTriangle& t) override { triangles += Bytes(TriangleRecord(t)); }
    void Line(std::uint64_t a, std::uint64_t b) override { lines += Bytes(LineRecord(a, b)); }
    std::string vertices, triangles, lines;
};

// Records the vertices, or else the triangles and lines.
class PieceRecorder : public PieceVisitor {
public:
    explicit PieceRecorder(bool vertices) : m_vertices(vertices) {}
    void BeginPiece(std::uint64_t, TextChunk& out) override { m_out = &out; }
    void Vertex(const MeshVertex& v) override {
        if (m_vertices) m_out->Append(Bytes(VertexRecord(v)));
    }
    void Triangle(const MeshTriangle& t) override { m_out->Append(Bytes(TriangleRecord(t))); }
    void Line(std::uint64_t a, std::uint64_t b) override { m_out->Append(Bytes(LineRecord(a, b))); }

private:
    bool m_vertices;
    TextChunk* m_out = nullptr;
};

// One walk of the pieces into memory of its own; returns the bytes.
std::string WalkIntoMemory(MeshPieces& pieces, const MeshParts& parts) {
    MemorySink memory;
    OrderedSink sink(memory, {}, 0);
    const bool vertices = !parts.triangles && !parts.lines;
    pieces.Walk(sink, parts, 32, [&] { return std::make_unique<PieceRecorder>(vertices); });
    return memory.Take();
}

// The pieces number the vertices, close the seam and share the poles as the
// walk on one thread does, for either sharing and on any thread count.
TEST(NodeMeshPieces, PiecesVisitWhatOneWalkVisits) {
    for (const NamedShape& named : NodeMeshShapes()) {
        CDomeShape shape = named.shape;
        if (shape.m_Face == 0) continue;
        const FaceGrid face = FaceGridOf(shape);
        const NodeGrid grid{face.columns, face.rows, face.du, face.dv};
        for (VertexSharing sharing : {VertexSharing::Nodes, VertexSharing::TextureNodes}) {
            SCOPED_TRACE(named.name + (sharing == VertexSharing::Nodes ? ", nodes" : ", texture nodes"));
            MeshParts all;
            all.lines = true;
            all.mainDiagonals = true;
            all.secondaryDiagonals = true;
            Recorder one;
            {
                MemorySink scratch;
                OrderedSink sink(scratch, {}, 0);
                WalkNodeMesh(shape, grid, sharing, all, one, sink);
            }
            for (unsigned threads : {1u, 3u, 8u}) {
                SCOPED_TRACE("threads " + std::to_string(threads));
                MeshPieces pieces(shape, grid, sharing, true, 8, threads, 4);
                MeshParts vertices = all;
                vertices.triangles = false;
                vertices.lines = false;
                MeshParts triangles = all;
                triangles.lines = false;
                MeshParts lines = all;
                lines.triangles = false;
                // The first walk counts, each piece numbering from 0.
                WalkIntoMemory(pieces, vertices);
                EXPECT_EQ(pieces.vertices(), one.vertices.size() / sizeof(VisitRecord));
                EXPECT_TRUE(SameText(WalkIntoMemory(pieces, vertices), one.vertices));
                EXPECT_TRUE(SameText(WalkIntoMemory(pieces, triangles), one.triangles));
                EXPECT_TRUE(SameText(WalkIntoMemory(pieces, lines), one.lines));
            }
        }
    }
}

}  // namespace
