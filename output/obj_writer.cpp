#include "output/obj_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>

#include "geometry/point_math.h"

#include "output/file_frame.h"
#include "output/grid_counts.h"
#include "output/line_text.h"
#include "output/node_walk.h"
#include "output/ordered_sink.h"
#include "output/size_bound.h"
#include "output/spool_file.h"
#include "view/pov_space.h"

namespace cupolith {

namespace {

// Fixed notation may need all of a double's integer digits and its
// smallest fraction.
constexpr std::size_t kExactMaxChars = 1100;

constexpr Point3 kPlaceholderPoint{0, 0, 0};
constexpr Point3 kPlaceholderNormal{0, 1, 0};

using ObjLine = LineText<3 * kExactMaxChars + 64, WriteExact>;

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

    void Node(const NodeView& node, OrderedSink& sink) {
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

    void Segment(const Point3& a, const Point3& b, std::uint64_t ia, std::uint64_t ib, OrderedSink& sink) {
        if (!IsFinite(a) || !IsFinite(b)) {
            sink.LeaveOut();
            return;
        }
        if (!ApartInSomeCoordinate(a, b)) return;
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

void WriteVertex(OrderedSink& sink, const NodeView& node) {
    const Point3& p = IsFinite(*node.here) ? *node.here : kPlaceholderPoint;
    sink.Text(ObjLine().Text("v ").Numbers(ToObjFrame(p), " ").Text("\n").View());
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

    void Node(const NodeView& node, OrderedSink& sink) {
        WriteVertex(sink, node);
        if (m_smooth) {
            const Point3 n = IsFinite(*node.here) ? ToObjFrame(NodeNormal(node)) : kPlaceholderNormal;
            m_normals->Write(ObjLine().Text("vn ").Numbers(n, " ").Text("\n").View());
        }
        if (node.i < m_grid.columns && node.j < m_grid.rows) {
            Cell(node, sink);
            sink.CellDone();
        }
    }

    // The texture coordinates, the normals and the faces, after the vertices.
    void WriteRest(OrderedSink& sink, std::string_view id) {
        for (std::uint32_t i = 0; i <= m_grid.columns; ++i) {
            const double u = static_cast<double>(i) / static_cast<double>(m_grid.columns);
            for (std::uint32_t j = 0; j <= m_grid.rows; ++j) {
                const double v = static_cast<double>(j) / static_cast<double>(m_grid.rows);
                sink.Text(ObjLine().Text("vt ").Number(u).Text(" ").Number(v).Text("\n").View());
            }
        }
        if (m_normals) m_normals->CopyTo(sink);
        sink.Text(ObjLine().Text("g ").Text(id).Text("_Face\n").View());
        m_faces.CopyTo(sink);
    }

private:
    // The union's cell triangles 0 1 2 and 2 3 0 turned round (0 2 1 and
    // 2 0 3): in a right-handed frame the union's order runs clockwise seen
    // from outside.
    void Cell(const NodeView& node, OrderedSink& sink) {
        CellTriangle triangles[2];
        CellTriangles(node, m_grid, true, triangles);
        for (const CellTriangle& t : triangles) {
            if (!t.finite()) {
                sink.LeaveOut();
                continue;
            }
            if (IsDegenerate(*t.corner[0], *t.corner[1], *t.corner[2])) continue;
            ObjLine line;
            line.Text("f");
            for (const std::uint64_t k : t.index) {
                // OBJ counts from 1.
                line.Text(" ").Index(k + 1).Text("/").Index(k + 1);
                if (m_smooth) line.Text("/").Index(k + 1);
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

// POV-Ray's y-up turn is the one OBJ tools expect too.
Point3 ToObjFrame(const Point3& p) {
    const PovVector turned = ToPov(p);
    return {turned.x, turned.y, turned.z};
}

char* WriteExact(char* out, double value) {
    if (value == 0) value = 0;  // no "-0"
    return std::to_chars(out, out + kExactMaxChars, value, std::chars_format::fixed).ptr;
}

WriteReport WriteObjFile(CDomeShape& shape, std::string_view name, const WriteOptions& options) {
    const bool wire = shape.m_Wire != 0;
    const bool face = shape.m_Face != 0;
    if (!wire && !face) return {};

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

    return WriteFileFrame(
        name, DomeFileExtension(FaceFormat::Obj), options, cells, DiskSpaceBound(shape, name, FaceFormat::Obj),
        [&](OrderedSink& sink, const std::string& id, const std::filesystem::path& target) -> std::uint64_t {
            sink.Text(ObjLine().Text("# Cupolith : ").Text(id).Text("\no ").Text(id).Text("\n").View());
            SpoolFile lines(target);
            std::uint64_t elements = 0;
            std::uint64_t nextIndex = 1;
            if (faceWalk) {
                ObjFaces faces(shape, faceGrid, target);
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
                lines.CopyTo(sink);
            }
            return elements;
        });
}

}  // namespace cupolith
