#include "formats/mesh2_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <system_error>

#include "compat/float_chars.h"
#include "geometry/point_math.h"

#include "formats/include_common.h"
#include "formats/print_writer.h"
#include "mesh/grid_plan.h"
#include "mesh/node_mesh.h"
#include "mesh/wire_frame.h"
#include "text/line_text.h"
#include "text/number_format.h"
#include "text/ordered_sink.h"

namespace cupolith {

namespace {

// One entry of a list being put together.
using Entry = LineText<3 * kFixed6MaxChars + 64, WriteShort6>;

// "<x,y,z>", as the lists hold their vectors.
std::string_view Vector(Entry& entry, const Point3& p) { return entry.Text("<").Numbers(p, ",").Text(">").View(); }

Point3 AsWritten(const Point3& p) { return {AsWritten6(p.x), AsWritten6(p.y), AsWritten6(p.z)}; }

// About the bytes of a node's share of each list, to size the chunks: a
// vector of three short numbers, a texture pair, two faces' indices.
constexpr std::size_t kVectorBytes = 30;
constexpr std::size_t kTextureBytes = 22;
constexpr std::size_t kFaceBytes = 48;

// A visitor that writes each of its piece's entries of one list into the
// piece's chunk.
class ListPiece : public PieceVisitor {
public:
    void BeginPiece(std::uint64_t, TextChunk& out) override { m_out = &out; }

protected:
    TextChunk& out() { return *m_out; }

private:
    TextChunk* m_out = nullptr;
};

// The faces a thread's pieces can draw, counted before the list that
// states them.
class FaceCount : public PieceVisitor {
public:
    explicit FaceCount(std::uint64_t& count) : m_count(&count) {}
    void BeginPiece(std::uint64_t, TextChunk&) override {}
    void Vertex(const MeshVertex&) override {}
    void Triangle(const MeshTriangle& triangle) override {
        if (IsDrawable(triangle)) ++*m_count;
    }

private:
    std::uint64_t* m_count;
};

class PositionList : public ListPiece {
public:
    void Vertex(const MeshVertex& vertex) override {
        Entry entry;
        out().Append(Vector(entry.Text(",\n"), vertex.position));
    }
};

class NormalList : public ListPiece {
public:
    void Vertex(const MeshVertex& vertex) override {
        Entry entry;
        out().Append(Vector(entry.Text(",\n"), vertex.normal));
    }
};

class TextureList : public ListPiece {
public:
    explicit TextureList(const NodeGrid& grid) : m_grid(grid) {
        for (std::uint32_t j = 0; j <= grid.rows; ++j)
            m_rowEnds.Add(Entry().Text(",").Number(TextureV(j, grid.rows)).Text(">").View());
    }
    void Vertex(const MeshVertex& vertex) override {
        if (vertex.column != m_column) {
            m_column = vertex.column;
            m_start = Entry().Text(",\n<").Number(TextureU(vertex.column, m_grid.columns)).View();
        }
        out().Append(m_start);
        out().Append(m_rowEnds[vertex.row]);
    }

private:
    NodeGrid m_grid;
    TextTable m_rowEnds;  // ",v>" of each row
    std::uint32_t m_column = UINT32_MAX;
    std::string m_start;  // ",\n<u" of that column
};

class FaceList : public ListPiece {
public:
    void Vertex(const MeshVertex&) override {}
    void Triangle(const MeshTriangle& triangle) override {
        if (!IsDrawable(triangle)) return;
        const MeshCorner* c = triangle.corner;
        Entry face;
        face.Text(",\n<").Index(c[0].vertex).Text(",").Index(c[1].vertex).Text(",").Index(c[2].vertex).Text(">");
        out().Append(face.View());
    }
};

// A list: "name { count", its entries from a walk of the pieces, "}".
template <typename List, typename... Arguments>
void WriteList(OrderedSink& sink, MeshPieces& pieces, std::string_view name, std::uint64_t count,
               const MeshParts& parts, std::size_t bytesPerNode, const Arguments&... arguments) {
    sink.Text(Entry().Text(name).Text(" { ").Index(count).View());
    pieces.Walk(sink, parts, bytesPerNode, [&] { return std::make_unique<List>(arguments...); });
    sink.Text("\n}\n");
}

// The face mesh's lists, each one walk of the grid in pieces on several
// threads, after a walk that counts the vertices and the faces that head
// them. A vertex per texture coordinate (the seam's column twice, with one
// position), so that the faces' indices serve the normals and the texture
// as well and no list of texture indices is needed: the file stays small.
// Returns the faces written.
std::uint64_t WriteMesh2Lists(const CDomeShape& shape, OrderedSink& sink, const NodeGrid& grid, unsigned threads) {
    const bool smooth = shape.m_Smooth != 0;
    MeshPieces pieces(shape, grid, VertexSharing::TextureNodes, smooth, kFaceBytes, threads, smooth ? 5 : 4);
    std::deque<std::uint64_t> faces;  // one a thread; made on this one
    MeshParts counting;
    counting.normals = false;  // the triangles left out are counted here
    counting.judge = AsWritten;
    pieces.Walk(sink, counting, 0, [&] { return std::make_unique<FaceCount>(faces.emplace_back(0)); });
    std::uint64_t faceCount = 0;
    for (std::uint64_t f : faces) faceCount += f;
    if (faceCount == 0) {
        for (int walk = 1; walk < (smooth ? 5 : 4); ++walk) pieces.SkipWalk(sink);
        return 0;
    }
    sink.Text("_Face = mesh2 {\n");
    MeshParts vertices;
    vertices.triangles = false;
    vertices.normals = false;
    vertices.countInSink = false;
    WriteList<PositionList>(sink, pieces, "vertex_vectors", pieces.vertices(), vertices, kVectorBytes);
    if (smooth) {
        MeshParts normals = vertices;
        normals.normals = true;
        WriteList<NormalList>(sink, pieces, "normal_vectors", pieces.vertices(), normals, kVectorBytes);
    }
    WriteList<TextureList>(sink, pieces, "uv_vectors", pieces.vertices(), vertices, kTextureBytes, grid);
    // The normals' and the texture's indices are the faces'.
    MeshParts triangles = vertices;
    triangles.triangles = true;
    triangles.judge = AsWritten;
    WriteList<FaceList>(sink, pieces, "face_indices", faceCount, triangles, kFaceBytes);
    return faceCount;
}

// The face section; returns the faces written. A grid without a drawable
// face is declared as the empty union the default format gives it, since
// POV-Ray refuses a mesh without triangles.
std::uint64_t WriteMesh2FaceSection(CDomeShape& shape, OrderedSink& sink, std::string_view id, const FaceGrid& face,
                                    unsigned threads) {
    sink.Text(kFaceMaterialDefault);
    sink.Text("#declare ");
    sink.Text(id);
    std::uint64_t faces = 0;
    if (face.columns > 0 && face.rows > 0) faces = WriteMesh2Lists(shape, sink, NodeGridOf(face), threads);
    if (faces == 0) sink.Text("_Face = union {\n");
    sink.Text(kFaceEnd);
    return faces;
}

}  // namespace

char* WriteShort6(char* out, double value) {
    char text[kFixed6MaxChars];
    char* end = WriteFixed6(text, value);
    const bool negative = text[0] == '-';
    char* digits = text + (negative ? 1 : 0);
    char* point = std::find(digits, end, '.');
    while (end > point + 1 && end[-1] == '0') --end;
    if (end == point + 1) end = point;
    if (end == digits + 1 && digits[0] == '0') {
        *out++ = '0';  // "-0.000000" too: a zero needs no sign
        return out;
    }
    if (negative) *out++ = '-';
    if (digits[0] == '0' && point == digits + 1) ++digits;
    // Nearly every coordinate is a few digits: copied as one block of 16
    // (within `text`, and within the room the caller gives a number).
    const std::size_t length = static_cast<std::size_t>(end - digits);
    if (length <= 16) {
        std::memcpy(out, digits, 16);
        return out + length;
    }
    return std::copy(digits, end, out);
}

double AsWritten6(double value) {
    // The quick path of WriteFixed6 gives the millionths as an exact
    // integer below 2^51; their quotient by a million, correctly rounded, is
    // the double the decimal text reads back as.
    const double magnitude = std::fabs(value);
    if (magnitude < fixed6::kQuickLimit) {
        const double scaled = magnitude * 1e6;
        const double millionths = (scaled + 0x1p52) - 0x1p52;
        if (std::fabs(scaled - millionths) != 0.5) return std::copysign(millionths / 1e6, value);
    }
    char text[kFixed6MaxChars];
    char* end = WriteFixed6(text, value);
    double read = 0;
    float_chars::from_chars(text, end, read);
    return read;
}

namespace {

// The mesh2's lists: vertices, normals, texture coordinates and faces.
std::uint64_t FaceMesh2Bytes(const FaceGrid& grid, bool smooth, const bound::NumberWidths& w) {
    using bound::Add, bound::Times;
    const std::uint64_t nodes = bound::Nodes(grid.columns, grid.rows);
    const std::uint64_t index = bound::Digits(nodes);
    std::uint64_t lists = Times(nodes, 3 * w.point + 8);
    if (smooth) lists = Add(lists, Times(nodes, 3 * w.normal + 8));
    lists = Add(lists, Times(nodes, 2 * 8 + 8));
    return Add(lists, Times(Times(2, Times(grid.columns, grid.rows)), 3 * index + 8));
}

}  // namespace

PrintReport WriteMesh2Dome(CDomeShape& shape, std::string_view name, const WriteOptions& options,
                           const GridPlan& grids) {
    // The faces are counted here: the mesh2's are not elements of the sink.
    return {WriteIncludeWith(shape, name, options, FaceFormat::Mesh2, grids,
                             [&](OrderedSink& sink, const std::string& id, const std::filesystem::path&) {
                                 if (grids.wire) WriteWireSection(shape, sink, id, *grids.wire, options.threads);
                                 if (!grids.face) return std::uint64_t{0};
                                 return WriteMesh2FaceSection(shape, sink, id, *grids.face, options.threads);
                             })};
}

std::uint64_t Mesh2SizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids) {
    const bound::NumberWidths widths = bound::WidthsOf(shape, grids);
    const std::uint64_t besideFaces = IncludeBoundBesideFaces(shape, name, grids, widths);
    if (!grids.face) return besideFaces;
    return bound::Add(besideFaces, FaceMesh2Bytes(*grids.face, shape.m_Smooth != 0, widths));
}

}  // namespace cupolith
