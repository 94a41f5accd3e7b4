#include "output/stl_writer.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "output/atomic_file.h"
#include "output/dome_identifier.h"
#include "output/file_frame.h"

namespace cupolith {

namespace {

constexpr std::size_t kHeaderBytes = 80;
constexpr std::size_t kTriangleBytes = 50;
// Enough triangles per write that the file's buffer takes them in bulk.
constexpr std::size_t kBufferTriangles = 4096;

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
char* PutFloat(char* out, float value) { return PutUint32(out, std::bit_cast<std::uint32_t>(value)); }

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
// without area, or with too little for a direction.
FloatPoint FacetNormal(const FloatPoint& a, const FloatPoint& b, const FloatPoint& c) {
    const double ux = double{b.x} - a.x, uy = double{b.y} - a.y, uz = double{b.z} - a.z;
    const double vx = double{c.x} - a.x, vy = double{c.y} - a.y, vz = double{c.z} - a.z;
    const double nx = uy * vz - uz * vy, ny = uz * vx - ux * vz, nz = ux * vy - uy * vx;
    const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
    if (!(length >= kSmallestNormal)) return {0, 0, 0};
    return ToFloat({nx / length, ny / length, nz / length});
}

class StlSink : public MeshSink {
public:
    explicit StlSink(OrderedSink& file) : m_file(file) {}
    ~StlSink() override = default;

    // Numbered all the same: the builders tell a shared corner by its index.
    PrintVertex Vertex(const Point3& position) override { return {m_vertices++, position}; }

    void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) override {
        const FloatPoint corners[3] = {ToFloat(a.position), ToFloat(b.position), ToFloat(c.position)};
        const FloatPoint normal = FacetNormal(corners[0], corners[1], corners[2]);
        char* out = m_buffer + m_used;
        for (const FloatPoint& p : {normal, corners[0], corners[1], corners[2]}) {
            out = PutFloat(out, p.x);
            out = PutFloat(out, p.y);
            out = PutFloat(out, p.z);
        }
        *out++ = 0;  // attribute byte count
        *out++ = 0;
        m_used += kTriangleBytes;
        ++m_triangles;
        if (m_used == sizeof m_buffer) Flush();
    }

    void Flush() {
        m_file.Text({m_buffer, m_used});
        m_used = 0;
    }
    std::uint64_t triangles() const { return m_triangles; }

private:
    OrderedSink& m_file;
    char m_buffer[kBufferTriangles * kTriangleBytes];
    std::size_t m_used = 0;
    std::uint32_t m_vertices = 0;
    std::uint64_t m_triangles = 0;
};

std::string Header(const std::string& id) {
    // Not "solid ...": readers would take the file for ASCII STL.
    std::string header = "Cupolith : " + id + ", millimetres";
    header.resize(kHeaderBytes, ' ');
    return header;
}

}  // namespace

PrintReport WriteStlFile(CDomeShape& shape, std::string_view name, const WriteOptions& options,
                         const PrintSettings& settings) {
    return WritePrintFile(
        shape, name, options, settings, ".stl",
        [](PrintJob& job, const std::string& id, OrderedSink& sink, AtomicFile&, PrintReport& report) -> std::uint64_t {
            constexpr std::uint64_t kMostTriangles = std::numeric_limits<std::uint32_t>::max();
            if (job.triangles() > kMostTriangles)
                throw GridTooLarge("The STL file is too large: " + std::to_string(job.triangles()) +
                                   " triangles are more than " + std::to_string(kMostTriangles));
            sink.Text(Header(id));
            char count[4];
            PutUint32(count, static_cast<std::uint32_t>(job.triangles()));
            sink.Text({count, sizeof count});
            auto stl = std::make_unique<StlSink>(sink);
            if (job.face()) {
                const SolidResult solid = job.BuildFace(*stl);
                report.innerFaces = solid.innerFaces;
                report.folded = solid.folded;
            }
            if (job.wire()) job.BuildWire(*stl);
            stl->Flush();
            return stl->triangles();
        });
}

}  // namespace cupolith
