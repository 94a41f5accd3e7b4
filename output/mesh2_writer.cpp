#include "output/mesh2_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "geometry/point_math.h"

#include "output/grid_counts.h"
#include "output/include_common.h"
#include "output/line_text.h"
#include "output/node_mesh.h"
#include "output/number_format.h"
#include "output/ordered_sink.h"
#include "output/spool_file.h"
#include "output/wire_frame.h"

namespace cupolith {

namespace {

// One entry of a list being put together.
using Entry = LineText<3 * kFixed6MaxChars + 64, WriteShort6>;

// "<x,y,z>", as the lists hold their vectors.
std::string_view Vector(Entry& entry, const Point3& p) { return entry.Text("<").Numbers(p, ",").Text(">").View(); }

Point3 AsWritten(const Point3& p) { return {AsWritten6(p.x), AsWritten6(p.y), AsWritten6(p.z)}; }

// The face mesh's lists while the grid is walked: they are written to the
// file only at the end, once the counts that head them are known. A vertex
// per texture coordinate (the seam's column twice, with one position), so
// that the faces' indices serve the normals and the texture as well and no
// list of texture indices is needed: the file stays small.
class Mesh2Lists : public MeshVisitor {
public:
    Mesh2Lists(const std::filesystem::path& target, bool smooth, const NodeGrid& grid)
        : m_vertices(target), m_faces(target), m_textures(target), m_grid(grid) {
        if (smooth) m_normals.emplace(target);
    }

    void Vertex(const MeshVertex& vertex) override {
        Entry position;
        m_vertices.Write(Vector(position.Text(",\n"), vertex.position));
        if (m_normals) {
            Entry normal;
            m_normals->Write(Vector(normal.Text(",\n"), vertex.normal));
        }
        Entry texture;
        texture.Text(",\n<").Number(TextureU(vertex.column, m_grid.columns)).Text(",");
        m_textures.Write(texture.Number(TextureV(vertex.row, m_grid.rows)).Text(">").View());
        ++m_vertexCount;
    }

    void Triangle(const MeshTriangle& triangle) override {
        const MeshCorner* c = triangle.corner;
        // What POV-Ray reads decides: corners apart in the ninth decimal are
        // one point to it.
        if (IsDegenerate(AsWritten(*c[0].position), AsWritten(*c[1].position), AsWritten(*c[2].position))) return;
        Entry face;
        face.Text(",\n<").Index(c[0].vertex).Text(",").Index(c[1].vertex).Text(",").Index(c[2].vertex).Text(">");
        m_faces.Write(face.View());
        ++m_faceCount;
    }

    std::uint64_t faceCount() const { return m_faceCount; }

    void WriteMesh(OrderedSink& sink) {
        sink.Text(Entry().Text("vertex_vectors { ").Index(m_vertexCount).View());
        m_vertices.CopyTo(sink);
        sink.Text("\n}\n");
        if (m_normals) {
            sink.Text(Entry().Text("normal_vectors { ").Index(m_vertexCount).View());
            m_normals->CopyTo(sink);
            sink.Text("\n}\n");
        }
        sink.Text(Entry().Text("uv_vectors { ").Index(m_vertexCount).View());
        m_textures.CopyTo(sink);
        sink.Text("\n}\n");
        // The normals' and the texture's indices are the faces'.
        sink.Text(Entry().Text("face_indices { ").Index(m_faceCount).View());
        m_faces.CopyTo(sink);
        sink.Text("\n}\n");
    }

private:
    SpoolFile m_vertices;
    std::optional<SpoolFile> m_normals;  // smooth faces only
    SpoolFile m_faces;
    SpoolFile m_textures;
    NodeGrid m_grid;
    std::uint64_t m_vertexCount = 0;
    std::uint64_t m_faceCount = 0;
};

// The face section; returns the faces written. A grid without a drawable
// face is declared as the empty union the default format gives it, since
// POV-Ray refuses a mesh without triangles.
std::uint64_t WriteMesh2FaceSection(CDomeShape& shape, OrderedSink& sink, std::string_view id, const FaceGrid& face,
                                    const std::filesystem::path& target) {
    sink.Text(kFaceMaterialDefault);
    sink.Text("#declare ");
    sink.Text(id);
    std::uint64_t faces = 0;
    if (face.columns > 0 && face.rows > 0) {
        const NodeGrid grid{face.columns, face.rows, face.du, face.dv};
        const bool smooth = shape.m_Smooth != 0;
        Mesh2Lists lists(target, smooth, grid);
        MeshParts parts;
        parts.normals = smooth;
        WalkNodeMesh(shape, grid, VertexSharing::TextureNodes, parts, lists, sink);
        faces = lists.faceCount();
        if (faces > 0) {
            sink.Text("_Face = mesh2 {\n");
            lists.WriteMesh(sink);
        }
    }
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
    std::from_chars(text, end, read);
    return read;
}

WriteReport WriteMesh2IncludeFile(CDomeShape& shape, std::string_view name, const WriteOptions& options) {
    // The faces are counted here: the mesh2's are not elements of the sink.
    return WriteIncludeWith(shape, name, options, FaceFormat::Mesh2,
                            [&](OrderedSink& sink, const std::string& id, const SectionGrids& grids,
                                const std::filesystem::path& target) -> std::uint64_t {
                                if (shape.m_Wire != 0) WriteWireSection(shape, sink, id, grids.wire);
                                if (shape.m_Face == 0) return 0;
                                return WriteMesh2FaceSection(shape, sink, id, grids.face, target);
                            });
}

}  // namespace cupolith
