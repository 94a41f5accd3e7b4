#include "output/mesh2_writer.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "output/atomic_file.h"
#include "output/grid_counts.h"
#include "output/include_common.h"
#include "output/include_sink.h"
#include "output/node_walk.h"
#include "output/number_format.h"
#include "output/spool_file.h"
#include "output/wire_frame.h"

namespace cupolith {

namespace {

// Where a node has no finite position, its place in the lists is kept (the
// indices of the others stay as they are) by a point no face uses.
constexpr Point3 kPlaceholderPoint{0, 0, 0};
constexpr Point3 kPlaceholderNormal{0, 0, 1};

// One entry of a list being put together.
class Entry {
public:
    Entry& Text(std::string_view text) {
        m_end = std::copy(text.begin(), text.end(), m_end);
        return *this;
    }
    Entry& Number(double value) {
        m_end = WriteShort6(m_end, value);
        return *this;
    }
    Entry& Index(std::uint64_t index) {
        m_end = std::to_chars(m_end, m_text + sizeof m_text, index).ptr;
        return *this;
    }
    Entry& Vector(const Point3& p) {
        return Text("<").Number(p.x).Text(",").Number(p.y).Text(",").Number(p.z).Text(">");
    }
    std::string_view View() const { return {m_text, static_cast<std::size_t>(m_end - m_text)}; }

private:
    char m_text[3 * kFixed6MaxChars + 64];
    char* m_end = m_text;
};

Point3 AsWritten(const Point3& p) { return {AsWritten6(p.x), AsWritten6(p.y), AsWritten6(p.z)}; }

// The face mesh's lists while the grid is walked: they are written to the
// file only at the end, once the face count that heads them is known.
class Mesh2Lists {
public:
    Mesh2Lists(const std::filesystem::path& target, bool smooth) : m_vertices(target), m_faces(target) {
        if (smooth) m_normals.emplace(target);
    }

    void Node(const NodeView& node, IncludeSink& sink, const NodeGrid& grid) {
        const bool finite = IsFinite(*node.here);
        m_vertices.Write(Entry().Text(",\n").Vector(finite ? *node.here : kPlaceholderPoint).View());
        if (m_normals)
            m_normals->Write(Entry().Text(",\n").Vector(finite ? NodeNormal(node) : kPlaceholderNormal).View());
        if (node.i < grid.columns && node.j < grid.rows) {
            Cell(node, sink, grid);
            sink.CellDone();
        }
    }

    // The union's two triangles of the cell, corners 0 1 2 and 2 3 0.
    void Cell(const NodeView& node, IncludeSink& sink, const NodeGrid& grid) {
        const std::uint64_t column = std::uint64_t{grid.rows} + 1;
        const std::uint64_t first = node.i * column + node.j;
        const std::uint64_t index[4] = {first, first + column, first + column + 1, first + 1};
        const Point3* corner[4] = {node.here, node.right, node.rightDown, node.down};
        const int triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
        for (const auto& t : triangles) {
            if (!IsFinite(*corner[t[0]]) || !IsFinite(*corner[t[1]]) || !IsFinite(*corner[t[2]])) {
                sink.LeaveOut();
                continue;
            }
            // What POV-Ray reads decides: corners apart in the ninth decimal
            // are one point to it.
            if (IsDegenerate(AsWritten(*corner[t[0]]), AsWritten(*corner[t[1]]), AsWritten(*corner[t[2]]))) continue;
            Entry entry;
            entry.Text(",\n<").Index(index[t[0]]).Text(",").Index(index[t[1]]).Text(",").Index(index[t[2]]).Text(">");
            m_faces.Write(entry.View());
            ++m_faceCount;
        }
    }

    std::uint64_t faceCount() const { return m_faceCount; }

    void WriteMesh(IncludeSink& sink, const NodeGrid& grid) {
        const std::uint64_t nodes = (std::uint64_t{grid.columns} + 1) * (std::uint64_t{grid.rows} + 1);
        auto out = [&sink](std::string_view bytes) { sink.Text(bytes); };
        sink.Text(Entry().Text("vertex_vectors { ").Index(nodes).View());
        m_vertices.CopyTo(out);
        sink.Text("\n}\n");
        if (m_normals) {
            sink.Text(Entry().Text("normal_vectors { ").Index(nodes).View());
            m_normals->CopyTo(out);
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
        m_faces.CopyTo(out);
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
std::uint64_t WriteMesh2FaceSection(CDomeShape& shape, IncludeSink& sink, std::string_view id, const FaceGrid& face,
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

IncludeReport WriteMesh2IncludeFile(CDomeShape& shape, std::string_view name, const IncludeOptions& options) {
    // The faces are counted here: the mesh2's are not elements of the sink.
    return WriteIncludeWith(shape, name, options, FaceFormat::Mesh2,
                            [&](IncludeSink& sink, const std::string& id, const SectionGrids& grids,
                                const std::filesystem::path& target) -> std::uint64_t {
                                if (shape.m_Wire != 0) WriteWireSection(shape, sink, id, grids.wire);
                                if (shape.m_Face == 0) return 0;
                                return WriteMesh2FaceSection(shape, sink, id, grids.face, target);
                            });
}

}  // namespace cupolith
