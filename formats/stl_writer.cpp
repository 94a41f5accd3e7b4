#include "formats/stl_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "compat/bit.h"
#include "formats/bound_parts.h"
#include "formats/face_format.h"
#include "formats/file_frame.h"
#include "formats/held_numbers.h"
#include "io/byte_sink.h"
#include "text/dome_identifier.h"

namespace cupolith {

namespace {

constexpr std::size_t kHeaderBytes = 80;
constexpr std::size_t kTriangleBytes = 50;

// Little-endian whatever the machine, as STL is: on a little-endian one the
// bytes as they are, in one store.
char* PutUint32(char* out, std::uint32_t value) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, 4);
        return out + 4;
    }
    for (int k = 0; k < 4; ++k) *out++ = static_cast<char>((value >> (8 * k)) & 0xFF);
    return out;
}
char* PutFloat(char* out, float value) { return PutUint32(out, BitCast<std::uint32_t>(value)); }

struct FloatPoint {
    float x, y, z;
};

FloatPoint ToFloat(const Point3& p) {
    return {static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z)};
}

// Below this length of the corners' cross product, STL tools (admesh among
// them) take a facet's normal as zero.
constexpr double kSmallestNormal = 1e-12;

// The facet normal from the corners as written; zero for a triangle
// without area, or with too little for a direction. Kept out of line: GCC
// 12's vectoriser, seeing the corners rounded to float just before, would
// compute the normal from the unrounded doubles instead.
[[gnu::noinline]] FloatPoint FacetNormal(const FloatPoint& a, const FloatPoint& b, const FloatPoint& c) {
    const double ux = double{b.x} - a.x, uy = double{b.y} - a.y, uz = double{b.z} - a.z;
    const double vx = double{c.x} - a.x, vy = double{c.y} - a.y, vz = double{c.z} - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length >= kSmallestNormal)) return {0, 0, 0};
    return ToFloat({nx / length, ny / length, nz / length});
}

// The bytes of one facet: its normal from the corners as written, the
// corners, no attribute bytes.
char* EncodeTriangle(char* out, const Point3* corners) {
    const FloatPoint c[3] = {ToFloat(corners[0]), ToFloat(corners[1]), ToFloat(corners[2])};
    const FloatPoint normal = FacetNormal(c[0], c[1], c[2]);
    for (const FloatPoint& p : {normal, c[0], c[1], c[2]}) {
        out = PutFloat(out, p.x);
        out = PutFloat(out, p.y);
        out = PutFloat(out, p.z);
    }
    *out++ = 0;  // attribute byte count
    *out++ = 0;
    return out;
}

// Triangles per piece: big enough that handing pieces over costs nothing,
// small enough that a few per thread stay within a few megabytes.
constexpr std::size_t kPieceTriangles = 8192;

// A piece of the file, its facets encoded on the builder's thread as they
// come. Its buffer is allocated once and filled again piece after piece:
// fresh ones would cost their zeroing and page faults.
class StlPiece : public MeshPiece {
public:
    void Vertex(const PrintVertex&) override {}
    void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) override {
        const Point3 corners[3] = {a.position, b.position, c.position};
        EncodeTriangle(m_bytes.data() + m_triangles * kTriangleBytes, corners);
        ++m_triangles;
    }
    bool Full() const override { return m_triangles == kPieceTriangles; }

    std::string_view bytes() const { return {m_bytes.data(), m_triangles * kTriangleBytes}; }
    std::size_t triangles() const { return m_triangles; }
    void Clear() { m_triangles = 0; }

private:
    std::vector<char> m_bytes = std::vector<char>(kPieceTriangles * kTriangleBytes);
    std::size_t m_triangles = 0;
};

// The pieces to the file, in order.
class StlFacets : public PieceConsumer {
public:
    explicit StlFacets(ByteSink& file) : m_file(file) {}
    std::unique_ptr<MeshPiece> MakePiece() override { return std::make_unique<StlPiece>(); }
    void Take(MeshPiece& piece) override {
        auto& facets = static_cast<StlPiece&>(piece);
        m_file.Write(facets.bytes());
        m_triangles += facets.triangles();
        facets.Clear();
    }
    std::uint64_t triangles() const { return m_triangles; }

private:
    ByteSink& m_file;
    std::uint64_t m_triangles = 0;
};

std::string Header(const std::string& id) {
    // Not "solid ...": readers would take the file for ASCII STL.
    std::string header = "Cupolith : " + id + ", millimetres";
    header.resize(kHeaderBytes, ' ');
    return header;
}

}  // namespace

PrintReport WriteStlDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, const GridPlan& grids) {
    return WritePrintFile(shape, name, options, grids, FaceFormat::Stl, FitsFloat,
                          [](PrintJob& job, const std::string& id, OrderedSink& sink, ByteSink& file,
                             PrintReport& report) -> std::uint64_t {
                              constexpr std::uint64_t kMostTriangles = std::numeric_limits<std::uint32_t>::max();
                              if (job.triangles() > kMostTriangles)
                                  throw GridTooLarge("The STL file is too large: " + std::to_string(job.triangles()) +
                                                     " triangles are more than " + std::to_string(kMostTriangles));
                              sink.Text(Header(id));
                              char count[4];
                              PutUint32(count, static_cast<std::uint32_t>(job.triangles()));
                              sink.Text({count, sizeof count});
                              StlFacets facets(file);
                              if (job.face()) TakeSolid(report, job.BuildFace(facets));
                              if (job.wire()) TakeLattice(report, job.BuildWire(facets));
                              return facets.triangles();
                          });
}

// Its 84-byte header and 50 bytes a triangle.
std::uint64_t StlSizeBound(const CDomeShape& shape, std::string_view, const GridPlan& grids) {
    return bound::Add(84, bound::Times(bound::PrintTriangles(grids, shape), 50));
}

}  // namespace cupolith
