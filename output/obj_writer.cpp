#include "output/obj_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "output/atomic_file.h"
#include "output/grid_counts.h"
#include "output/include_common.h"
#include "output/include_sink.h"
#include "output/node_walk.h"
#include "output/size_bound.h"
#include "output/spool_file.h"

namespace cupolith {

namespace {

// Fixed notation may need all of a double's integer digits and its
// smallest fraction.
constexpr std::size_t kExactMaxChars = 1100;

constexpr Point3 kPlaceholderPoint{0, 0, 0};
constexpr Point3 kPlaceholderNormal{0, 1, 0};

class ObjLine {
public:
    ObjLine& Text(std::string_view text) {
        m_end = std::copy(text.begin(), text.end(), m_end);
        return *this;
    }
    ObjLine& Number(double value) {
        m_end = WriteExact(m_end, value);
        return *this;
    }
    ObjLine& Index(std::uint64_t index) {
        m_end = std::to_chars(m_end, m_text + sizeof m_text, index).ptr;
        return *this;
    }
    ObjLine& Xyz(const Point3& p) { return Number(p.x).Text(" ").Number(p.y).Text(" ").Number(p.z); }
    std::string_view View() const { return {m_text, static_cast<std::size_t>(m_end - m_text)}; }

private:
    char m_text[3 * kExactMaxChars + 64];
    char* m_end = m_text;
};

bool Apart(double a, double b) { return std::fabs(a - b) > 0.00001; }

// The wire frame's lines from one node, in the union's order: parallel,
// main diagonal, meridian, secondary diagonal.
class WireLines {
public:
    WireLines(const CDomeShape& shape, const WireGrid& grid, std::uint64_t firstIndex, SpoolFile& out)
        : m_grid(grid),
          m_first(firstIndex),
          m_mainDiagonal(shape.m_MainDiagonal != 0.0),
          m_secondaryDiagonal(shape.m_SecondaryDiagonal != 0.0),
          m_out(out) {}

    void Node(const NodeView& node, IncludeSink& sink) {
        const std::uint64_t here = IndexOf(node.i, node.j);
        const std::uint64_t right = here + m_grid.rows + 1;
        if (node.right) Segment(*node.here, *node.right, here, right, sink);
        if (m_mainDiagonal && node.rightDown) Segment(*node.here, *node.rightDown, here, right + 1, sink);
        if (node.down) Segment(*node.here, *node.down, here, here + 1, sink);
        if (m_secondaryDiagonal && node.right && node.down) Segment(*node.right, *node.down, right, here + 1, sink);
    }

    std::uint64_t count() const { return m_count; }

private:
    std::uint64_t IndexOf(std::uint32_t i, std::uint32_t j) const {
        return m_first + std::uint64_t{i} * (std::uint64_t{m_grid.rows} + 1) + j;
    }

    void Segment(const Point3& a, const Point3& b, std::uint64_t ia, std::uint64_t ib, IncludeSink& sink) {
        if (!IsFinite(a) || !IsFinite(b)) {
            sink.LeaveOut();
            return;
        }
        if (!Apart(a.x, b.x) && !Apart(a.y, b.y) && !Apart(a.z, b.z)) return;
        m_out.Write(ObjLine().Text("l ").Index(ia).Text(" ").Index(ib).Text("\n").View());
        ++m_count;
    }

    WireGrid m_grid;
    std::uint64_t m_first;
    bool m_mainDiagonal;
    bool m_secondaryDiagonal;
    SpoolFile& m_out;
    std::uint64_t m_count = 0;
};

void WriteVertex(IncludeSink& sink, const NodeView& node) {
    const Point3& p = IsFinite(*node.here) ? *node.here : kPlaceholderPoint;
    sink.Text(ObjLine().Text("v ").Xyz(ToObjFrame(p)).Text("\n").View());
}

// The face mesh walk, with the wire frame's lines when both share the grid.
class ObjFaces {
public:
    ObjFaces(const CDomeShape& shape, const FaceGrid& grid, const std::filesystem::path& target)
        : m_grid{grid.columns, grid.rows, grid.du, grid.dv}, m_smooth(shape.m_Smooth != 0), m_faces(target) {
        if (m_smooth) m_normals.emplace(target);
    }

    std::uint64_t nodes() const { return (std::uint64_t{m_grid.columns} + 1) * (std::uint64_t{m_grid.rows} + 1); }
    const NodeGrid& grid() const { return m_grid; }
    std::uint64_t faceCount() const { return m_faceCount; }

    void Node(const NodeView& node, IncludeSink& sink) {
        WriteVertex(sink, node);
        if (m_smooth) {
            const Point3 n = IsFinite(*node.here) ? ToObjFrame(NodeNormal(node)) : kPlaceholderNormal;
            m_normals->Write(ObjLine().Text("vn ").Xyz(n).Text("\n").View());
        }
        if (node.i < m_grid.columns && node.j < m_grid.rows) {
            Cell(node, sink);
            sink.CellDone();
        }
    }

    // The texture coordinates, the normals and the faces, after the vertices.
    void WriteRest(IncludeSink& sink, std::string_view id) {
        for (std::uint32_t i = 0; i <= m_grid.columns; ++i) {
            const double u = static_cast<double>(i) / static_cast<double>(m_grid.columns);
            for (std::uint32_t j = 0; j <= m_grid.rows; ++j) {
                const double v = static_cast<double>(j) / static_cast<double>(m_grid.rows);
                sink.Text(ObjLine().Text("vt ").Number(u).Text(" ").Number(v).Text("\n").View());
            }
        }
        auto out = [&sink](std::string_view bytes) { sink.Text(bytes); };
        if (m_normals) m_normals->CopyTo(out);
        sink.Text(ObjLine().Text("g ").Text(id).Text("_Face\n").View());
        m_faces.CopyTo(out);
    }

private:
    // The union's cell triangles 0 1 2 and 2 3 0 turned round (0 2 1 and
    // 2 0 3): in a right-handed frame the union's order runs clockwise seen
    // from outside.
    void Cell(const NodeView& node, IncludeSink& sink) {
        const std::uint64_t column = std::uint64_t{m_grid.rows} + 1;
        const std::uint64_t first = std::uint64_t{node.i} * column + node.j + 1;
        const std::uint64_t index[4] = {first, first + column, first + column + 1, first + 1};
        const Point3* corner[4] = {node.here, node.right, node.rightDown, node.down};
        const int triangles[2][3] = {{0, 2, 1}, {2, 0, 3}};
        for (const auto& t : triangles) {
            if (!IsFinite(*corner[t[0]]) || !IsFinite(*corner[t[1]]) || !IsFinite(*corner[t[2]])) {
                sink.LeaveOut();
                continue;
            }
            if (IsDegenerate(*corner[t[0]], *corner[t[1]], *corner[t[2]])) continue;
            ObjLine line;
            line.Text("f");
            for (int k : t) {
                line.Text(" ").Index(index[k]).Text("/").Index(index[k]);
                if (m_smooth) line.Text("/").Index(index[k]);
            }
            m_faces.Write(line.Text("\n").View());
            ++m_faceCount;
        }
    }

    NodeGrid m_grid;
    bool m_smooth;
    std::optional<SpoolFile> m_normals;  // smooth faces only
    SpoolFile m_faces;
    std::uint64_t m_faceCount = 0;
};

bool SameGrid(const FaceGrid& face, const WireGrid& wire) {
    return face.columns == wire.columns && face.rows == wire.rows;
}

}  // namespace

Point3 ToObjFrame(const Point3& p) { return {p.x, p.z, -p.y}; }

char* WriteExact(char* out, double value) {
    if (value == 0) value = 0;  // no "-0"
    return std::to_chars(out, out + kExactMaxChars, value, std::chars_format::fixed).ptr;
}

IncludeReport WriteObjFile(CDomeShape& shape, std::string_view name, const IncludeOptions& options) {
    IncludeReport report;
    const bool wire = shape.m_Wire != 0;
    const bool face = shape.m_Face != 0;
    if (!wire && !face) return report;

    WireGrid wireGrid{};
    FaceGrid faceGrid{};
    if (wire) wireGrid = WireGridOf(shape);
    if (face) faceGrid = FaceGridOf(shape);
    const bool faceWalk = face && faceGrid.columns > 0 && faceGrid.rows > 0;
    // The wire reuses the face mesh's vertices when it has the same grid,
    // as it has whenever the window wrote the counts; else its own.
    const bool wireOwnWalk = wire && wireGrid.columns > 0 && !(faceWalk && SameGrid(faceGrid, wireGrid));
    std::uint64_t cells = 0;
    if (faceWalk) cells += std::uint64_t{faceGrid.columns} * faceGrid.rows;
    if (wireOwnWalk) cells += std::uint64_t{wireGrid.columns} * std::max<std::uint64_t>(wireGrid.rows, 1);

    const std::string id = DomeIdentifier(name);
    AtomicFile file(DomeFilePath(name, options.folder, FaceFormat::Obj), DiskSpaceBound(shape, name, FaceFormat::Obj));
    IncludeSink sink(file, options.progress, cells);
    sink.Text(ObjLine().Text("# Cupolith : ").Text(id).Text("\no ").Text(id).Text("\n").View());

    SpoolFile lines(file.target());
    std::uint64_t elements = 0;
    std::uint64_t nextIndex = 1;
    if (faceWalk) {
        ObjFaces faces(shape, faceGrid, file.target());
        const bool shared = wire && !wireOwnWalk;
        WireLines wireLines(shape, wireGrid, nextIndex, lines);
        NodeWalk(shape, faces.grid()).Walk([&](const NodeView& node) {
            faces.Node(node, sink);
            if (shared) wireLines.Node(node, sink);
        });
        faces.WriteRest(sink, id);
        nextIndex += faces.nodes();
        elements += faces.faceCount() + wireLines.count();
    }
    if (wireOwnWalk) {
        const NodeGrid grid{wireGrid.columns, wireGrid.rows, wireGrid.du, wireGrid.dv};
        WireLines wireLines(shape, wireGrid, nextIndex, lines);
        NodeWalk(shape, grid).Walk([&](const NodeView& node) {
            WriteVertex(sink, node);
            wireLines.Node(node, sink);
            if (node.i < grid.columns && (node.j < grid.rows || grid.rows == 0)) sink.CellDone();
        });
        elements += wireLines.count();
    }
    if (wire) {
        sink.Text(ObjLine().Text("g ").Text(id).Text("_Wire\n").View());
        lines.CopyTo([&sink](std::string_view bytes) { sink.Text(bytes); });
    }
    sink.Finish();
    file.Commit();

    report.written = true;
    report.path = file.target();
    report.elements = elements;
    report.leftOut = sink.leftOut();
    return report;
}

}  // namespace cupolith
