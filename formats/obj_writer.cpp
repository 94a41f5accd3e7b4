#include "formats/obj_writer.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "compat/float_chars.h"
#include "formats/bound_parts.h"
#include "formats/file_frame.h"
#include "formats/print_writer.h"
#include "formats/size_bound.h"
#include "mesh/grid_plan.h"
#include "mesh/node_mesh.h"
#include "text/chunk_writer.h"
#include "text/line_text.h"
#include "view/pov_space.h"

namespace cupolith {

namespace {

// Fixed notation may need all of a double's integer digits and its
// smallest fraction.
constexpr std::size_t kExactMaxChars = 1100;

using ObjLine = LineText<3 * kExactMaxChars + 64, WriteExact>;

// About the bytes of a node's "v" (or "vn") line, a "vt" line, a node's
// two "f" lines (the most a node has) and its "l" lines, to size the chunks.
constexpr std::size_t kVertexLineBytes = 64;
constexpr std::size_t kTextureLineBytes = 30;
constexpr std::size_t kFaceLineBytes = 120;
constexpr std::size_t kLineLineBytes = 64;

// A visitor writing lines of one kind into its piece's chunk; indices in
// the file count from 1 and go on after the vertices of an earlier walk.
class LinePiece : public PieceVisitor {
public:
    explicit LinePiece(std::uint64_t firstIndex = 1) : m_first(firstIndex) {}
    void BeginPiece(std::uint64_t, TextChunk& out) override { m_out = &out; }
    void Vertex(const MeshVertex&) override {}

protected:
    TextChunk& out() { return *m_out; }
    std::uint64_t first() const { return m_first; }

private:
    std::uint64_t m_first;
    TextChunk* m_out = nullptr;
};

// "v": the shortest exact decimals, most of an OBJ's cost.
class VertexLines : public LinePiece {
public:
    void Vertex(const MeshVertex& vertex) override {
        out().Append(ObjLine().Text("v ").Numbers(ToObjFrame(vertex.position), " ").Text("\n").View());
    }
};

class NormalLines : public LinePiece {
public:
    void Vertex(const MeshVertex& vertex) override {
        out().Append(ObjLine().Text("vn ").Numbers(ToObjFrame(vertex.normal), " ").Text("\n").View());
    }
};

class FaceLines : public LinePiece {
public:
    FaceLines(std::uint64_t firstIndex, bool smooth, std::uint32_t rows)
        : LinePiece(firstIndex), m_smooth(smooth), m_rows(rows) {}

    void Triangle(const MeshTriangle& triangle) override {
        const MeshCorner* c = triangle.corner;
        if (IsDegenerate(*c[0].position, *c[1].position, *c[2].position)) return;
        ObjLine line;
        line.Text("f");
        for (const MeshCorner& corner : triangle.corner) {
            const std::uint64_t v = first() + corner.vertex;
            const std::uint64_t vt = 1 + std::uint64_t{corner.column} * (std::uint64_t{m_rows} + 1) + corner.row;
            line.Text(" ").Index(v).Text("/").Index(vt);
            if (m_smooth) line.Text("/").Index(v);
        }
        out().Append(line.Text("\n").View());
        out().CountElements(1);
    }

private:
    bool m_smooth;
    std::uint32_t m_rows;
};

class LineLines : public LinePiece {
public:
    using LinePiece::LinePiece;
    void Line(std::uint64_t a, std::uint64_t b) override {
        out().Append(ObjLine().Text("l ").Index(first() + a).Text(" ").Index(first() + b).Text("\n").View());
        out().CountElements(1);
    }
};

// "vt" per grid node, column by column: the grid alone decides them, each
// row's v once for all columns.
class TextureLines : public CellFormatter {
public:
    explicit TextureLines(const NodeGrid& grid) : m_grid(grid) {
        for (std::uint32_t j = 0; j <= grid.rows; ++j)
            m_rowEnds.Add(ObjLine().Text(" ").Number(TextureV(j, grid.rows)).Text("\n").View());
    }
    void Format(TextChunk& out, std::uint64_t first, std::uint64_t count) override {
        for (std::uint64_t i = first; i < first + count; ++i) {
            ObjLine start;
            start.Text("vt ").Number(TextureU(static_cast<std::uint32_t>(i), m_grid.columns));
            for (std::uint32_t j = 0; j <= m_grid.rows; ++j) {
                out.Append(start.View());
                out.Append(m_rowEnds[j]);
            }
        }
    }

private:
    NodeGrid m_grid;
    TextTable m_rowEnds;  // " v\n" of each row
};

void WriteTextureCoordinates(OrderedSink& sink, const NodeGrid& grid, unsigned threads) {
    const std::size_t bytesPerColumn = (std::size_t{grid.rows} + 1) * kTextureLineBytes;
    ChunkPlan plan = PlanChunks(std::uint64_t{grid.columns} + 1, bytesPerColumn, threads);
    plan.countCells = false;
    WriteChunks(sink, plan, [&] { return std::make_unique<TextureLines>(grid); });
}

MeshParts VerticesAlone() {
    MeshParts parts;
    parts.triangles = false;
    parts.normals = false;
    parts.countInSink = false;
    return parts;
}

// The faces' object: "v", "vt", "vn" and "f", each list one walk of the
// face grid in pieces; then, when the wire frame is drawn on that grid,
// its "l" after the "o" line of the wire. Returns the vertices written.
std::uint64_t WriteFaceObject(const CDomeShape& shape, OrderedSink& sink, const std::string& id, const MeshWalks& walks,
                              unsigned threads) {
    sink.Text(ObjLine().Text("o ").Text(id).Text("_Face\n").View());
    const NodeGrid& grid = walks.faceGrid;
    const bool smooth = walks.faceParts.normals;
    const unsigned count = 2 + (smooth ? 1 : 0) + (walks.wireOnFaces ? 1 : 0);
    MeshPieces pieces(shape, grid, VertexSharing::Nodes, smooth, kFaceLineBytes, threads, count);
    const MeshParts vertices = VerticesAlone();
    pieces.Walk(sink, vertices, kVertexLineBytes, [] { return std::make_unique<VertexLines>(); });
    WriteTextureCoordinates(sink, grid, threads);
    if (smooth) {
        MeshParts normals = vertices;
        normals.normals = true;
        pieces.Walk(sink, normals, kVertexLineBytes, [] { return std::make_unique<NormalLines>(); });
    }
    MeshParts triangles = vertices;
    triangles.triangles = true;
    triangles.countInSink = true;
    pieces.Walk(sink, triangles, kFaceLineBytes, [&] { return std::make_unique<FaceLines>(1, smooth, grid.rows); });
    if (walks.wireOnFaces) {
        sink.Text(ObjLine().Text("o ").Text(id).Text("_Wire\n").View());
        MeshParts lines = walks.faceParts;
        lines.triangles = false;
        lines.normals = false;
        pieces.Walk(sink, lines, kLineLineBytes, [] { return std::make_unique<LineLines>(1); });
    }
    return pieces.vertices();
}

// The wire frame's grid of its own: its "v", then its "l".
void WriteWireObject(const CDomeShape& shape, OrderedSink& sink, const MeshWalks& walks, std::uint64_t firstIndex,
                     unsigned threads) {
    MeshPieces pieces(shape, walks.wireGrid, VertexSharing::Nodes, false, kVertexLineBytes, threads, 2);
    pieces.Walk(sink, VerticesAlone(), kVertexLineBytes, [] { return std::make_unique<VertexLines>(); });
    pieces.Walk(sink, walks.wireParts, kLineLineBytes,
                [firstIndex] { return std::make_unique<LineLines>(firstIndex); });
}

}  // namespace

// POV-Ray's picture in a right-handed frame: POV-Ray's space (left-handed)
// with its z turned round.
Point3 ToObjFrame(const Point3& p) {
    const PovVector pov = ToPov(p);
    return {pov.x, pov.y, -pov.z};
}

char* WriteExact(char* out, double value) {
    if (value == 0) value = 0;  // no "-0"
    return float_chars::to_chars(out, out + kExactMaxChars, value, std::chars_format::fixed).ptr;
}

PrintReport WriteObjDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, const GridPlan& grids) {
    if (grids.empty()) return {};
    const MeshWalks& walks = grids.walks;
    return {WriteFileFrame(
        name, DomeFileExtension(FaceFormat::Obj), options, walks.cells,
        [&](OrderedSink& sink, const std::string& id, const std::filesystem::path&) -> std::uint64_t {
            sink.Text(ObjLine().Text("# Cupolith : ").Text(id).Text("\n").View());
            std::uint64_t vertices = 0;
            if (walks.faces) vertices = WriteFaceObject(shape, sink, id, walks, options.threads);
            if (grids.wire && !walks.wireOnFaces) sink.Text(ObjLine().Text("o ").Text(id).Text("_Wire\n").View());
            if (walks.wireOwn) WriteWireObject(shape, sink, walks, 1 + vertices, options.threads);
            return 0;  // the lines' chunks count the elements
        },
        DiskSpaceBound(shape, name, FaceFormat::Obj, grids))};
}

namespace {

// Vertices, texture coordinates, normals, faces and the wire's segments.
std::uint64_t ObjListBytes(const CDomeShape& shape, const GridPlan& grids, const bound::NumberWidths& w) {
    using bound::Add, bound::Times;
    const std::uint64_t faceNodes = bound::FaceNodes(grids);
    const std::uint64_t wireNodes = bound::WireJoints(grids);
    const std::uint64_t index = bound::Digits(Add(faceNodes, wireNodes));
    const std::uint64_t cells = bound::FaceCells(grids);
    std::uint64_t lists = Times(Add(faceNodes, wireNodes), 3 * w.objPoint + 4);
    lists = Add(lists, Times(faceNodes, 2 * (bound::kObjFractionDigits + 3) + 5));
    lists = Add(lists, Times(Times(2, cells), 9 * index + 12));
    if (shape.m_Smooth != 0) lists = Add(lists, Times(faceNodes, 3 * w.objNormal + 5));
    if (grids.wire)
        lists = Add(lists, Times(Times(bound::SegmentsPerCell(shape), Add(faceNodes, wireNodes)), 2 * index + 4));
    return lists;
}

}  // namespace

std::uint64_t ObjSizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids) {
    return bound::Add(bound::TextFrameBytes(name), ObjListBytes(shape, grids, bound::WidthsOf(shape, grids)));
}

}  // namespace cupolith
