#include "output/mesh2_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "geometry/point_math.h"

#include "output/grid_counts.h"
#include "output/include_common.h"
#include "output/line_text.h"
#include "output/node_walk.h"
#include "output/number_format.h"
#include "output/ordered_sink.h"
#include "output/spool_file.h"
#include "output/wire_frame.h"

namespace cupolith {

namespace {

// Where a node has no finite position, its place in the lists is kept (the
// indices of the others stay as they are) by a point no face uses.
constexpr Point3 kPlaceholderPoint{0, 0, 0};
constexpr Point3 kPlaceholderNormal{0, 0, 1};

// One entry of a list being put together.
using Entry = LineText<3 * kFixed6MaxChars + 64, WriteShort6>;

// "<x,y,z>", as the lists hold their vectors.
std::string_view Vector(Entry& entry, const Point3& p) { return entry.Text("<").Numbers(p, ",").Text(">").View(); }

Point3 AsWritten(const Point3& p) { return {AsWritten6(p.x), AsWritten6(p.y), AsWritten6(p.z)}; }

// The face mesh's lists while the grid is walked: they are written to the
// file only at the end, once the face count that heads them is known.
class Mesh2Lists {
public:
    Mesh2Lists(const std::filesystem::path& target, bool smooth) : m_vertices(target), m_faces(target) {
        if (smooth) m_normals.emplace(target);
    }

    void Node(const NodeView& node, OrderedSink& sink, const NodeGrid& grid) {
        const bool finite = IsFinite(*node.here);
        Entry vertex;
        m_vertices.Write(Vector(vertex.Text(",\n"), finite ? *node.here : kPlaceholderPoint));
        if (m_normals) {
            Entry normal;
            m_normals->Write(Vector(normal.Text(",\n"), finite ? NodeNormal(node) : kPlaceholderNormal));
        }
        if (node.i < grid.columns && node.j < grid.rows) {
            Cell(node, sink, grid);
            sink.CellDone();
        }
    }

    // The union's two triangles of the cell, corners 0 1 2 and 2 3 0.
    void Cell(const NodeView& node, OrderedSink& sink, const NodeGrid& grid) {
        CellTriangle triangles[2];
        CellTriangles(node, grid, false, triangles);
        for (const CellTriangle& t : triangles) {
            if (!t.finite()) {
                sink.LeaveOut();
                continue;
            }
            // What POV-Ray reads decides: corners apart in the ninth decimal
            // are one point to it.
            if (IsDegenerate(AsWritten(*t.corner[0]), AsWritten(*t.corner[1]), AsWritten(*t.corner[2]))) continue;
            Entry entry;
            entry.Text(",\n<").Index(t.index[0]).Text(",").Index(t.index[1]).Text(",").Index(t.index[2]).Text(">");
            m_faces.Write(entry.View());
            ++m_faceCount;
        }
    }

    std::uint64_t faceCount() const { return m_faceCount; }

    void WriteMesh(OrderedSink& sink, const NodeGrid& grid) {
        const std::uint64_t nodes = (std::uint64_t{grid.columns} + 1) * (std::uint64_t{grid.rows} + 1);
        sink.Text(Entry().Text("vertex_vectors { ").Index(nodes).View());
        m_vertices.CopyTo(sink);
        sink.Text("\n}\n");
        if (m_normals) {
            sink.Text(Entry().Text("normal_vectors { ").Index(nodes).View());
            m_normals->CopyTo(sink);
            sink.Text("\n}\n");
        }
        // Texture coordinates need no surface point: u = column / columns,
        // v = row / rows, so the seam's second copy sits at u = 1.
        sink.Text(Entry().Text("uv_vectors { ").Index(nodes).View());
        for (std::uint32_t i = 0; i <= grid.columns; ++i) {
            const double u = static_cast<double>(i) / static_cast<double>(grid.columns);
            for (std::uint32_t j = 0; j <= grid.rows; ++j) {
                const double v = static_cast<double>(j) / static_cast<double>(grid.rows);
                sink.Text(Entry().Text(",\n<").Number(u).Text(",").Number(v).Text(">").View());
            }
        }
        sink.Text("\n}\n");
        sink.Text(Entry().Text("face_indices { ").Index(m_faceCount).View());
        m_faces.CopyTo(sink);
        sink.Text("\n}\n");
    }

private:
    SpoolFile m_vertices;
    std::optional<SpoolFile> m_normals;  // smooth faces only
    SpoolFile m_faces;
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
        Mesh2Lists lists(target, shape.m_Smooth != 0);
        NodeWalk(shape, grid).Walk([&](const NodeView& node) { lists.Node(node, sink, grid); });
        faces = lists.faceCount();
        if (faces > 0) {
            sink.Text("_Face = mesh2 {\n");
            lists.WriteMesh(sink, grid);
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
