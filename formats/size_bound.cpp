#include "formats/size_bound.h"

#include <algorithm>
#include <cmath>

#include "formats/threemf_writer.h"
#include "mesh/grid_counts.h"
#include "mesh/lattice.h"

namespace cupolith {

namespace {

// The lines no grid changes (the wire frame's defaults are the most of
// them), and the lines with the dome's identifier, each with room for it.
constexpr std::uint64_t kFixedText = 8192;
constexpr std::uint64_t kLinesWithTheName = 8;
// Nodes sampled along each direction of a grid.
constexpr std::uint64_t kSamplesPerSide = 64;
// Fraction digits the OBJ's shortest exact notation may need: a tiny
// coordinate such as 6e-17 (a cosine's rounding) has 16 zeros first.
constexpr std::uint64_t kObjFractionDigits = 40;

std::uint64_t Add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t sum = 0;
    return __builtin_add_overflow(a, b, &sum) ? UINT64_MAX : sum;
}

std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    std::uint64_t product = 0;
    return __builtin_mul_overflow(a, b, &product) ? UINT64_MAX : product;
}

std::uint64_t Digits(std::uint64_t value) {
    std::uint64_t digits = 1;
    for (; value >= 10; value /= 10) ++digits;
    return digits;
}

// Digits before the point of a magnitude, at least one.
std::uint64_t WholeDigits(double magnitude) {
    if (!(magnitude >= 10)) return 1;
    return std::min<std::uint64_t>(static_cast<std::uint64_t>(std::floor(std::log10(magnitude))) + 1, 400);
}

// Indices 0, step, 2 step ... and the last, count, for a sample of about
// kSamplesPerSide of them.
template <typename Visit>
void Sample(std::uint64_t count, Visit visit) {
    const std::uint64_t step = std::max<std::uint64_t>(1, count / kSamplesPerSide);
    for (std::uint64_t k = 0; k < count; k += step) visit(k);
    visit(count);
}

// The largest finite coordinate on a sample of the nodes of a grid, with
// its positions computed as the writers compute them (index x step).
double LargestCoordinate(const CDomeShape& shape, std::uint64_t columns, std::uint64_t rows, double du, double dv) {
    double largest = 1.0;
    Sample(columns, [&](std::uint64_t i) {
        Sample(rows, [&](std::uint64_t j) {
            Point3 p{};
            shape.GetPoint(static_cast<double>(i) * du, static_cast<double>(j) * dv, p);
            for (double c : {p.x, p.y, p.z})
                if (std::isfinite(c)) largest = std::max(largest, std::fabs(c));
        });
    });
    return largest;
}

// The widths of the numbers in the file.
struct NumberWidths {
    std::uint64_t point;     // a coordinate in "%lf"
    std::uint64_t normal;    // a normal in "%lf": sums of cross products
    std::uint64_t objPoint;  // a coordinate in the OBJ's exact notation
    std::uint64_t objNormal;
};

NumberWidths WidthsFor(double largest) {
    // One digit more than the sample showed.
    const double coordinate = 10 * largest;
    // A corner's normal adds four cross products of edges no longer than
    // twice the coordinate.
    const double normal = 4 * 2 * (2 * coordinate) * (2 * coordinate);
    const std::uint64_t sign = 1;
    return {sign + WholeDigits(coordinate) + 7, sign + WholeDigits(normal) + 7,
            sign + WholeDigits(coordinate) + 1 + kObjFractionDigits,
            sign + WholeDigits(normal) + 1 + kObjFractionDigits};
}

struct Grids {
    bool wire = false;
    bool face = false;
    WireGrid wireGrid{};
    FaceGrid faceGrid{};
};

Grids GridsOf(const CDomeShape& shape) {
    Grids grids;
    grids.wire = shape.m_Wire != 0;
    grids.face = shape.m_Face != 0;
    if (grids.wire) grids.wireGrid = WireGridOf(shape);
    if (grids.face) grids.faceGrid = FaceGridOf(shape);
    return grids;
}

double LargestOf(const CDomeShape& shape, const Grids& grids) {
    double largest = 1.0;
    if (grids.wire)
        largest =
            std::max(largest, LargestCoordinate(shape, grids.wireGrid.columns, grids.wireGrid.rows, grids.wireGrid.du,
                                                grids.wireGrid.rows == 0 ? 0.0 : grids.wireGrid.dv));
    if (grids.face && grids.faceGrid.rows > 0)
        largest = std::max(largest, LargestCoordinate(shape, grids.faceGrid.columns, grids.faceGrid.rows,
                                                      grids.faceGrid.du, grids.faceGrid.dv));
    return largest;
}

std::uint64_t Nodes(std::uint64_t columns, std::uint64_t rows) { return Times(columns + 1, rows + 1); }

// Segments from each node or cell: the parallel, the meridian, and the
// diagonals that are on.
std::uint64_t SegmentsPerCell(const CDomeShape& shape) {
    return 2 + (shape.m_MainDiagonal != 0.0 ? 1 : 0) + (shape.m_SecondaryDiagonal != 0.0 ? 1 : 0);
}

// The union's wire section, the mesh2's too: per cell its segments and a
// joint; the last column and every column's rim add one of each.
std::uint64_t WireUnionBytes(const WireGrid& grid, std::uint64_t segments, const NumberWidths& w) {
    const std::uint64_t rows = std::max<std::uint64_t>(grid.rows, 1);
    const std::uint64_t cells = Times(grid.columns, rows);
    const std::uint64_t cylinders = Add(Times(segments, cells), Add(rows, grid.columns));
    const std::uint64_t spheres = Add(cells, Add(Add(rows, grid.columns), 1));
    const std::uint64_t cylinder = 6 * w.point + 128;
    const std::uint64_t sphere = 3 * w.point + 96;
    return Add(Times(cylinders, cylinder), Times(spheres, sphere));
}

// Two lines per cell: triangles, or smooth triangles with their normals.
std::uint64_t FaceUnionBytes(const FaceGrid& grid, bool smooth, const NumberWidths& w) {
    const std::uint64_t line = smooth ? 9 * w.point + 9 * w.normal + 96 : 9 * w.point + 64;
    return Times(Times(2, Times(grid.columns, grid.rows)), line);
}

struct Bytes {
    std::uint64_t file = 0;
    std::uint64_t scratch = 0;
};

// The mesh2's lists: vertices, normals, texture coordinates and faces,
// each written straight into the file.
Bytes FaceMesh2Bytes(const FaceGrid& grid, bool smooth, const NumberWidths& w) {
    const std::uint64_t nodes = Nodes(grid.columns, grid.rows);
    const std::uint64_t index = Digits(nodes);
    std::uint64_t lists = Times(nodes, 3 * w.point + 8);
    if (smooth) lists = Add(lists, Times(nodes, 3 * w.normal + 8));
    lists = Add(lists, Times(nodes, 2 * 8 + 8));
    lists = Add(lists, Times(Times(2, Times(grid.columns, grid.rows)), 3 * index + 8));
    return {lists, 0};
}

// The OBJ: vertices, texture coordinates, normals, faces and the wire's
// segments, each written straight into the file.
Bytes ObjBytes(const Grids& grids, bool smooth, std::uint64_t segments, const NumberWidths& w) {
    const std::uint64_t faceNodes = grids.face ? Nodes(grids.faceGrid.columns, grids.faceGrid.rows) : 0;
    const std::uint64_t wireNodes = grids.wire ? Nodes(grids.wireGrid.columns, grids.wireGrid.rows) : 0;
    const std::uint64_t index = Digits(Add(faceNodes, wireNodes));
    const std::uint64_t cells = grids.face ? Times(grids.faceGrid.columns, grids.faceGrid.rows) : 0;
    std::uint64_t lists = Times(Add(faceNodes, wireNodes), 3 * w.objPoint + 4);
    lists = Add(lists, Times(faceNodes, 2 * (kObjFractionDigits + 3) + 5));
    lists = Add(lists, Times(Times(2, cells), 9 * index + 12));
    if (smooth) lists = Add(lists, Times(faceNodes, 3 * w.objNormal + 5));
    if (grids.wire) lists = Add(lists, Times(Times(segments, Add(faceNodes, wireNodes)), 2 * index + 4));
    return {lists, 0};
}

// The binary formats need no widths: every number takes its fixed bytes.
// Lines and joints of the wire frame, from each node: its segments and a
// joint, with the rim's and the seam's few more counted as one more segment.
std::uint64_t WireRods(const Grids& grids, const CDomeShape& shape) {
    return grids.wire ? Times(Nodes(grids.wireGrid.columns, grids.wireGrid.rows), SegmentsPerCell(shape) + 1) : 0;
}
std::uint64_t WireJoints(const Grids& grids) {
    return grids.wire ? Nodes(grids.wireGrid.columns, grids.wireGrid.rows) : 0;
}
std::uint64_t FaceNodes(const Grids& grids) {
    return grids.face ? Nodes(grids.faceGrid.columns, grids.faceGrid.rows) : 0;
}
std::uint64_t FaceCells(const Grids& grids) {
    return grids.face ? Times(grids.faceGrid.columns, grids.faceGrid.rows) : 0;
}

// The JSON of a glb, the dome's name in it.
constexpr std::uint64_t kFixedStructure = 64 * 1024;

// The glb: positions, normals and texture coordinates of every face node,
// three 32-bit indices a triangle, the wire's nodes and two indices a
// segment, each list written straight into the file.
Bytes GltfBytes(const Grids& grids, const CDomeShape& shape) {
    std::uint64_t binary = Times(FaceNodes(grids), 3 * 4 + 3 * 4 + 2 * 4);
    binary = Add(binary, Times(Times(2, FaceCells(grids)), 3 * 4));
    binary = Add(binary, Times(WireJoints(grids), 3 * 4));
    binary = Add(binary, Times(WireRods(grids, shape), 2 * 4));
    return {binary, 0};
}

// Triangles of the solid (outer and inner skins, the rim's band, a fan
// closing each skin's top) and of the lattice (a prism a rod, a sphere a
// joint).
std::uint64_t PrintTriangles(const Grids& grids, const CDomeShape& shape) {
    const std::uint64_t columns = grids.face ? grids.faceGrid.columns : 0;
    std::uint64_t triangles = Add(Times(4, FaceCells(grids)), Times(4, columns));
    triangles = Add(triangles, Times(WireRods(grids, shape), kRodTriangles));
    return Add(triangles, Times(WireJoints(grids), kJointTriangles));
}
std::uint64_t PrintVertices(const Grids& grids, const CDomeShape& shape) {
    std::uint64_t vertices = Add(Times(2, FaceNodes(grids)), 2);
    vertices = Add(vertices, Times(WireRods(grids, shape), kRodVertices));
    return Add(vertices, Times(WireJoints(grids), kJointVertices));
}

// A binary STL: its 84-byte header and 50 bytes a triangle.
Bytes StlBytes(const Grids& grids, const CDomeShape& shape) {
    return {Add(84, Times(PrintTriangles(grids, shape), 50)), 0};
}

// A 3MF: the package and its triangles' second copy while they move down
// after the vertices, for an identifier at most one longer than the name
// (or "Dome").
Bytes ThreeMfBytes(const Grids& grids, const CDomeShape& shape, std::string_view name) {
    const ThreeMfRoom room = ThreeMfRoomBound(PrintVertices(grids, shape), PrintTriangles(grids, shape),
                                              std::max<std::uint64_t>(name.size() + 1, 4));
    return {room.package, room.scratch};
}

}  // namespace

std::uint64_t DiskSpaceBound(const CDomeShape& shape, std::string_view name, FaceFormat format) {
    const Grids grids = GridsOf(shape);
    if (!grids.wire && !grids.face) return 0;
    const std::uint64_t named = kFixedStructure + name.size();
    switch (format) {
        case FaceFormat::Gltf: {
            const Bytes glb = GltfBytes(grids, shape);
            return Add(Add(named, glb.file), glb.scratch);
        }
        case FaceFormat::Stl: return StlBytes(grids, shape).file;
        case FaceFormat::ThreeMf: {
            const Bytes package = ThreeMfBytes(grids, shape, name);
            return Add(package.file, package.scratch);
        }
        case FaceFormat::Union:
        case FaceFormat::Mesh2:
        case FaceFormat::Obj: break;
    }
    const NumberWidths widths = WidthsFor(LargestOf(shape, grids));
    const bool smooth = shape.m_Smooth != 0;
    Bytes bytes;
    bytes.file = kFixedText + kLinesWithTheName * (name.size() + 1);
    if (format == FaceFormat::Obj) {
        const Bytes obj = ObjBytes(grids, smooth, SegmentsPerCell(shape), widths);
        bytes.file = Add(bytes.file, obj.file);
        bytes.scratch = obj.scratch;
    } else {
        if (grids.wire) bytes.file = Add(bytes.file, WireUnionBytes(grids.wireGrid, SegmentsPerCell(shape), widths));
        if (grids.face && format == FaceFormat::Union)
            bytes.file = Add(bytes.file, FaceUnionBytes(grids.faceGrid, smooth, widths));
        if (grids.face && format == FaceFormat::Mesh2) {
            const Bytes mesh = FaceMesh2Bytes(grids.faceGrid, smooth, widths);
            bytes.file = Add(bytes.file, mesh.file);
            bytes.scratch = mesh.scratch;
        }
    }
    return Add(bytes.file, bytes.scratch);
}

std::uint64_t PngBound(int width, int height) {
    const std::uint64_t row = 1 + 8 * static_cast<std::uint64_t>(std::max(width, 0));
    const std::uint64_t raw = row * static_cast<std::uint64_t>(std::max(height, 0));
    // Stored deflate blocks of at most 65535 bytes, 5 bytes each, and the
    // chunks around them.
    return raw + 5 * (raw / 65535 + 1) + 4096;
}

}  // namespace cupolith
