#include "output/obj_writer.h"

#include <charconv>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "output/chunk_writer.h"
#include "output/file_frame.h"
#include "output/line_text.h"
#include "output/node_mesh.h"
#include "output/size_bound.h"
#include "output/spool_file.h"
#include "view/pov_space.h"

namespace cupolith {

namespace {

// Fixed notation may need all of a double's integer digits and its
// smallest fraction.
constexpr std::size_t kExactMaxChars = 1100;

using ObjLine = LineText<3 * kExactMaxChars + 64, WriteExact>;

// About a "v" line's bytes, to size the chunks.
constexpr std::size_t kVertexLineBytes = 40;
// Vertices held before they are formatted: a fixed batch, whatever the grid.
constexpr std::size_t kVertexBatch = 1 << 16;

class VertexFormatter : public CellFormatter {
public:
    explicit VertexFormatter(const std::vector<Point3>& points) : m_points(points) {}

    void Format(TextChunk& out, std::uint64_t first, std::uint64_t count) override {
        for (std::uint64_t k = first; k < first + count; ++k)
            out.Append(ObjLine().Text("v ").Numbers(m_points[k], " ").Text("\n").View());
    }

private:
    const std::vector<Point3>& m_points;
};

// The "v" lines of a walk, formatted in batches on several threads and
// written in order: the shortest exact decimals are most of an OBJ's cost.
class VertexLines {
public:
    VertexLines(OrderedSink& sink, unsigned threads) : m_sink(sink), m_threads(threads) {
        m_points.reserve(kVertexBatch);
    }

    void Add(const Point3& position) {
        m_points.push_back(ToObjFrame(position));
        if (m_points.size() == kVertexBatch) Flush();
    }

    // Writes the vertices held; before anything else goes to the sink.
    void Flush() {
        if (m_points.empty()) return;
        ChunkPlan plan = PlanChunks(m_points.size(), kVertexLineBytes, m_threads);
        plan.countCells = false;
        WriteChunks(m_sink, plan, [this] { return std::make_unique<VertexFormatter>(m_points); });
        m_points.clear();
    }

private:
    OrderedSink& m_sink;
    unsigned m_threads;
    std::vector<Point3> m_points;
};

// The first walk of a grid into the file: vertices straight to the file,
// normals and lines to scratch lists that follow later. Indices in the file
// count from 1 and go on after the vertices of an earlier walk.
class ObjMesh : public MeshVisitor {
public:
    ObjMesh(VertexLines& vertices, std::uint64_t firstIndex, std::optional<SpoolFile>* normals, SpoolFile& lines)
        : m_vertices(vertices), m_first(firstIndex), m_normals(normals), m_lines(lines) {}

    void Vertex(const MeshVertex& vertex) override {
        m_vertices.Add(vertex.position);
        if (m_normals && *m_normals)
            (*m_normals)->Write(ObjLine().Text("vn ").Numbers(ToObjFrame(vertex.normal), " ").Text("\n").View());
    }

    void Line(std::uint64_t a, std::uint64_t b) override {
        m_lines.Write(ObjLine().Text("l ").Index(m_first + a).Text(" ").Index(m_first + b).Text("\n").View());
        ++m_lineCount;
    }

    std::uint64_t lines() const { return m_lineCount; }

private:
    VertexLines& m_vertices;
    std::uint64_t m_first;
    std::optional<SpoolFile>* m_normals;  // smooth faces only
    SpoolFile& m_lines;
    std::uint64_t m_lineCount = 0;
};

// The second walk of the face grid, positions only: the faces straight to
// the file after the vertices, texture coordinates and normals, which
// costs less than a scratch list of every face written and read again.
class ObjFaces : public MeshVisitor {
public:
    ObjFaces(OrderedSink& sink, std::uint64_t firstIndex, bool smooth, std::uint32_t rows)
        : m_sink(sink), m_first(firstIndex), m_smooth(smooth), m_rows(rows) {}

    void Vertex(const MeshVertex&) override {}

    void Triangle(const MeshTriangle& triangle) override {
        const MeshCorner* c = triangle.corner;
        if (IsDegenerate(*c[0].position, *c[1].position, *c[2].position)) return;
        ObjLine line;
        line.Text("f");
        for (const MeshCorner& corner : triangle.corner) {
            const std::uint64_t v = m_first + corner.vertex;
            const std::uint64_t vt = 1 + std::uint64_t{corner.column} * (std::uint64_t{m_rows} + 1) + corner.row;
            line.Text(" ").Index(v).Text("/").Index(vt);
            if (m_smooth) line.Text("/").Index(v);
        }
        m_sink.Text(line.Text("\n").View());
        ++m_triangles;
    }

    std::uint64_t triangles() const { return m_triangles; }

private:
    OrderedSink& m_sink;
    std::uint64_t m_first;
    bool m_smooth;
    std::uint32_t m_rows;
    std::uint64_t m_triangles = 0;
};

void WriteTextureCoordinates(OrderedSink& sink, const NodeGrid& grid) {
    for (std::uint32_t i = 0; i <= grid.columns; ++i) {
        const double u = TextureU(i, grid.columns);
        for (std::uint32_t j = 0; j <= grid.rows; ++j)
            sink.Text(ObjLine().Text("vt ").Number(u).Text(" ").Number(TextureV(j, grid.rows)).Text("\n").View());
    }
}

void CopyInto(OrderedSink& sink, SpoolFile& list) { list.CopyTo(sink); }

}  // namespace

// POV-Ray's picture in a right-handed frame: POV-Ray's space (left-handed)
// with its z turned round.
Point3 ToObjFrame(const Point3& p) {
    const PovVector pov = ToPov(p);
    return {pov.x, pov.y, -pov.z};
}

char* WriteExact(char* out, double value) {
    if (value == 0) value = 0;  // no "-0"
    return std::to_chars(out, out + kExactMaxChars, value, std::chars_format::fixed).ptr;
}

WriteReport WriteObjFile(CDomeShape& shape, std::string_view name, const WriteOptions& options) {
    if (shape.m_Wire == 0 && shape.m_Face == 0) return {};
    const MeshWalks walks = PlanMeshWalks(shape);
    return WriteFileFrame(
        name, DomeFileExtension(FaceFormat::Obj), options, walks.cells,
        [&](OrderedSink& sink, const std::string& id, const std::filesystem::path& target) -> std::uint64_t {
            sink.Text(ObjLine().Text("# Cupolith : ").Text(id).Text("\n").View());
            SpoolFile lines(target);
            std::uint64_t elements = 0;
            std::uint64_t nextIndex = 1;
            if (walks.faces) {
                sink.Text(ObjLine().Text("o ").Text(id).Text("_Face\n").View());
                const NodeGrid& grid = walks.faceGrid;
                std::optional<SpoolFile> normals;
                if (walks.faceParts.normals) normals.emplace(target);
                VertexLines vertices(sink, options.threads);
                ObjMesh mesh(vertices, nextIndex, &normals, lines);
                const MeshCounts counts = WalkNodeMesh(shape, grid, VertexSharing::Nodes, walks.faceParts, mesh, sink);
                vertices.Flush();
                WriteTextureCoordinates(sink, grid);
                if (normals) CopyInto(sink, *normals);
                MeshParts faceParts;
                faceParts.normals = false;
                faceParts.countInSink = false;
                ObjFaces faces(sink, nextIndex, walks.faceParts.normals, grid.rows);
                WalkNodeMesh(shape, grid, VertexSharing::Nodes, faceParts, faces, sink);
                nextIndex += counts.vertices;
                elements += mesh.lines() + faces.triangles();
            }
            const bool wire = shape.m_Wire != 0;
            if (wire) sink.Text(ObjLine().Text("o ").Text(id).Text("_Wire\n").View());
            if (walks.wireOwn) {
                VertexLines vertices(sink, options.threads);
                ObjMesh mesh(vertices, nextIndex, nullptr, lines);
                WalkNodeMesh(shape, walks.wireGrid, VertexSharing::Nodes, walks.wireParts, mesh, sink);
                vertices.Flush();
                elements += mesh.lines();
            }
            if (wire) CopyInto(sink, lines);
            return elements;
        },
        DiskSpaceBound(shape, name, FaceFormat::Obj));
}

}  // namespace cupolith
