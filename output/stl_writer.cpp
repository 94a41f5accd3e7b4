#include "output/stl_writer.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <future>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "output/atomic_file.h"
#include "output/chunk_writer.h"
#include "output/dome_identifier.h"
#include "output/dome_writer.h"
#include "output/file_frame.h"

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

constexpr std::size_t kBatchTriangles = 8192;

// A batch of triangles as the builder gives them, three corners each, and
// their bytes once encoded. Its buffers are allocated once and used again
// batch after batch: fresh ones would cost their zeroing and page faults.
struct TriangleBatch {
    std::vector<Point3> corners = std::vector<Point3>(3 * kBatchTriangles);
    std::vector<char> bytes = std::vector<char>(kTriangleBytes * kBatchTriangles);
    std::size_t triangles = 0;

    std::string_view Encode() {
        char* out = bytes.data();
        for (std::size_t t = 0; t < triangles; ++t) out = EncodeTriangle(out, &corners[3 * t]);
        return {bytes.data(), triangles * kTriangleBytes};
    }
};

// The batches not in use, for any thread to take and give back.
class BatchPool {
public:
    std::unique_ptr<TriangleBatch> Take() {
        std::lock_guard lock(m_mutex);
        if (m_free.empty()) return std::make_unique<TriangleBatch>();
        std::unique_ptr<TriangleBatch> batch = std::move(m_free.back());
        m_free.pop_back();
        return batch;
    }
    void Give(std::unique_ptr<TriangleBatch> batch) {
        batch->triangles = 0;
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(batch));
    }

private:
    std::mutex m_mutex;
    std::vector<std::unique_ptr<TriangleBatch>> m_free;
};

// Takes the builder's triangles in batches. Encoding (the float corners,
// the normal's square root and division) and writing cost more than walking
// the nodes, so with helpers each batch goes to a thread of its own that
// encodes it while the builder goes on, waits for the batch before it to be
// written, then writes its own: the file's order, one writer at a time, the
// builder's thread free of both. A bounded queue of batches keeps the memory
// the same whatever the grid; a failed write reaches the builder's thread
// at the next batch, or at Flush.
class StlSink : public MeshSink {
public:
    StlSink(AtomicFile& file, unsigned helpers) : m_file(file), m_helpers(helpers), m_batch(m_pool.Take()) {}
    // Leaving on an exception: the futures wait for their threads.
    ~StlSink() override = default;

    // Numbered all the same: the builders tell a shared corner by its index.
    PrintVertex Vertex(const Point3& position) override { return {m_vertices++, position}; }

    void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) override {
        Point3* out = m_batch->corners.data() + 3 * m_batch->triangles;
        out[0] = a.position;
        out[1] = b.position;
        out[2] = c.position;
        ++m_triangles;
        if (++m_batch->triangles == kBatchTriangles) Send();
    }

    // Every triangle so far to the file.
    void Flush() {
        if (m_batch->triangles > 0) Send();
        if (!m_pending.empty()) m_pending.back().get();
        m_pending.clear();
    }
    std::uint64_t triangles() const { return m_triangles; }

private:
    void Send() {
        if (m_helpers == 0) {
            m_file.Write(m_batch->Encode());
            m_batch->triangles = 0;
            return;
        }
        if (m_pending.size() > m_helpers) {
            m_pending.front().get();
            m_pending.pop_front();
        }
        std::shared_future<void> before = m_pending.empty() ? std::shared_future<void>{} : m_pending.back();
        m_pending.push_back(std::async(std::launch::async, [this, batch = std::move(m_batch), before]() mutable {
                                const std::string_view bytes = batch->Encode();
                                if (before.valid()) before.get();
                                m_file.Write(bytes);
                                m_pool.Give(std::move(batch));
                                // The state keeps this task while a later
                                // batch waits on it: let the chain go now.
                                before = {};
                            }).share());
        m_batch = m_pool.Take();
    }

    AtomicFile& m_file;
    unsigned m_helpers;
    BatchPool m_pool;
    std::unique_ptr<TriangleBatch> m_batch;
    std::deque<std::shared_future<void>> m_pending;
    std::uint32_t m_vertices = 0;
    std::uint64_t m_triangles = 0;
};

// Threads besides the caller's that encode: none when asked for one thread.
unsigned EncodingHelpers(unsigned threads) {
    if (threads == 0) threads = std::min(UsableCores(), 4u);
    return threads > 1 ? threads - 1 : 0;
}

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
        shape, name, options, settings, FaceFormat::Stl,
        [helpers = EncodingHelpers(options.threads)](PrintJob& job, const std::string& id, OrderedSink& sink,
                                                     AtomicFile& file, PrintReport& report) -> std::uint64_t {
            constexpr std::uint64_t kMostTriangles = std::numeric_limits<std::uint32_t>::max();
            if (job.triangles() > kMostTriangles)
                throw GridTooLarge("The STL file is too large: " + std::to_string(job.triangles()) +
                                   " triangles are more than " + std::to_string(kMostTriangles));
            sink.Text(Header(id));
            char count[4];
            PutUint32(count, static_cast<std::uint32_t>(job.triangles()));
            sink.Text({count, sizeof count});
            auto stl = std::make_unique<StlSink>(file, helpers);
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
