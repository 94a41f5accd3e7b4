#include "output/obj_writer.h"

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>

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

// One walk of a grid into the file: vertices straight to the file, normals,
// faces and lines to scratch lists that follow later. Indices in the file
// count from 1 and go on after the vertices of an earlier walk.
class ObjMesh : public MeshVisitor {
public:
    ObjMesh(OrderedSink& sink, std::uint64_t firstIndex, std::optional<SpoolFile>* normals, SpoolFile* faces,
            SpoolFile& lines, std::uint32_t rows)
        : m_sink(sink), m_first(firstIndex), m_normals(normals), m_faces(faces), m_lines(lines), m_rows(rows) {}

    void Vertex(const MeshVertex& vertex) override {
        m_sink.Text(ObjLine().Text("v ").Numbers(ToObjFrame(vertex.position), " ").Text("\n").View());
        if (m_normals && *m_normals)
            (*m_normals)->Write(ObjLine().Text("vn ").Numbers(ToObjFrame(vertex.normal), " ").Text("\n").View());
    }

    void Triangle(const MeshTriangle& triangle) override {
        const MeshCorner* c = triangle.corner;
        if (IsDegenerate(*c[0].position, *c[1].position, *c[2].position)) return;
        const bool smooth = m_normals && *m_normals;
        ObjLine line;
        line.Text("f");
        for (const MeshCorner& corner : triangle.corner) {
            const std::uint64_t v = m_first + corner.vertex;
            const std::uint64_t vt = 1 + std::uint64_t{corner.column} * (std::uint64_t{m_rows} + 1) + corner.row;
            line.Text(" ").Index(v).Text("/").Index(vt);
            if (smooth) line.Text("/").Index(v);
        }
        m_faces->Write(line.Text("\n").View());
        ++m_triangles;
    }

    void Line(std::uint64_t a, std::uint64_t b) override {
        m_lines.Write(ObjLine().Text("l ").Index(m_first + a).Text(" ").Index(m_first + b).Text("\n").View());
        ++m_lineCount;
    }

    std::uint64_t elements() const { return m_triangles + m_lineCount; }

private:
    OrderedSink& m_sink;
    std::uint64_t m_first;
    std::optional<SpoolFile>* m_normals;  // smooth faces only
    SpoolFile* m_faces;
    SpoolFile& m_lines;
    std::uint32_t m_rows;
    std::uint64_t m_triangles = 0;
    std::uint64_t m_lineCount = 0;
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
                SpoolFile faces(target);
                ObjMesh mesh(sink, nextIndex, &normals, &faces, lines, grid.rows);
                const MeshCounts counts = WalkNodeMesh(shape, grid, VertexSharing::Nodes, walks.faceParts, mesh, sink);
                WriteTextureCoordinates(sink, grid);
                if (normals) CopyInto(sink, *normals);
                CopyInto(sink, faces);
                nextIndex += counts.vertices;
                elements += mesh.elements();
            }
            const bool wire = shape.m_Wire != 0;
            if (wire) sink.Text(ObjLine().Text("o ").Text(id).Text("_Wire\n").View());
            if (walks.wireOwn) {
                ObjMesh mesh(sink, nextIndex, nullptr, nullptr, lines, walks.wireGrid.rows);
                WalkNodeMesh(shape, walks.wireGrid, VertexSharing::Nodes, walks.wireParts, mesh, sink);
                elements += mesh.elements();
            }
            if (wire) CopyInto(sink, lines);
            return elements;
        },
        DiskSpaceBound(shape, name, FaceFormat::Obj));
}

}  // namespace cupolith
