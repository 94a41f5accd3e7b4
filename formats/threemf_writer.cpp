#include "formats/threemf_writer.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <limits>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/bound_parts.h"
#include "formats/face_format.h"
#include "formats/held_numbers.h"
#include "formats/threemf_spool.h"
#include "io/byte_sink.h"
#include "text/chunk_writer.h"
#include "text/model_numbers.h"
#include "zip/zip_runs.h"
#include "zip/zip_stream.h"

namespace cupolith {

namespace {

// igzip's level for the text around the lists (the lists' runs have a
// deflater of their own, element_deflate.h): its fastest.
constexpr int kLevel = 1;
// Elements (vertices, triangles) a run: some 180 kB of XML, long enough for
// deflate (0.2% larger than runs of 8192), short enough for the window of
// runs in flight to stay a few megabytes.
constexpr std::size_t kElementsPerRun = 4096;
// Elements a built piece holds: two runs, so that a chunk of the solid
// fills only a few pieces.
constexpr std::size_t kElementsPerPiece = 2 * kElementsPerRun;

// Where a run's bytes go: the package, or ahead of it (the triangles).
enum Lane { kPackage, kAhead };

constexpr std::string_view kContentTypesPart = "[Content_Types].xml";
constexpr std::string_view kRelationshipsPart = "_rels/.rels";
constexpr std::string_view kModelPart = "3D/3dmodel.model";

constexpr std::string_view kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">\n"
    "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>\n"
    "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>\n"
    "</Types>\n";
constexpr std::string_view kRelationships =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">\n"
    "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
    "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/>\n"
    "</Relationships>\n";

constexpr std::string_view kModelHead =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<model unit=\"millimeter\" xml:lang=\"en-US\" "
    "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
    "<resources>\n";
constexpr std::string_view kVerticesEnd = "</vertices>\n<triangles>\n";
constexpr std::string_view kObjectEnd = "</triangles>\n</mesh>\n</object>\n";
constexpr std::string_view kBuildHead = "</resources>\n<build>\n";
constexpr std::string_view kModelEnd = "</build>\n</model>\n";

// An element's text around its three numbers.
using ElementParts = std::string_view[4];
constexpr ElementParts kVertexParts = {"<vertex x=\"", "\" y=\"", "\" z=\"", "\"/>\n"};
constexpr ElementParts kTriangleParts = {"<triangle v1=\"", "\" v2=\"", "\" v3=\"", "\"/>\n"};

constexpr std::size_t PartsBytes(const ElementParts& parts) {
    return parts[0].size() + parts[1].size() + parts[2].size() + parts[3].size();
}
constexpr std::uint64_t kMostVertexBytes = PartsBytes(kVertexParts) + 3 * kShortestFloatMaxChars;
constexpr std::uint64_t kMostTriangleBytes = PartsBytes(kTriangleParts) + 3 * kDecimalMaxChars;
// The number writers store whole words past their text's end.
constexpr std::size_t kMostScratchBytes =
    std::max(kShortestFloatRoom - kShortestFloatMaxChars, kDecimalRoom - kDecimalMaxChars);

// Objects in a package (the solid, the lattice), and the most text around
// each one's lists beside its name: its head and end, its build item.
constexpr std::uint64_t kMostObjects = 2;
constexpr std::uint64_t kMostObjectText = 256;

std::string ObjectHead(int number, const std::string& name) {
    // The name is an identifier (letters, digits, underscores): nothing in
    // it needs escaping.
    return "<object id=\"" + std::to_string(number) + "\" name=\"" + name + "\" type=\"model\">\n<mesh>\n<vertices>\n";
}

std::string BuildItem(int number) { return "<item objectid=\"" + std::to_string(number) + "\"/>\n"; }

char* WriteNumber(char* out, float value) { return WriteShortestFloat(out, value); }
char* WriteNumber(char* out, std::uint32_t index) { return WriteDecimal(out, index); }

// Copies part `kPart` of the element: its length known when compiled, so
// that the copy is a store or two, not a call.
template <const ElementParts& kParts, std::size_t kPart>
void PutPart(char*& out) {
    constexpr std::string_view part = kParts[kPart];
    std::memcpy(out, part.data(), part.size());
    out += part.size();
}

// Appends each triple of `numbers` as one element, in its shortest exact
// notation, whatever the locale; marks where each element and its second,
// third and last parts begin.
template <const ElementParts& kParts, typename Number>
void AppendElements(RunText& run, std::span<const Number> numbers, std::uint64_t mostBytes) {
    std::string& text = run.text;
    const std::size_t start = text.size();
    text.resize(start + numbers.size() / 3 * mostBytes + kMostScratchBytes);
    char* const begin = text.data();
    char* out = begin + start;
    run.stride = std::size(kParts);
    const std::size_t firstMark = run.marks.size();
    run.marks.resize(firstMark + numbers.size() / 3 * run.stride);
    std::uint32_t* mark = run.marks.data() + firstMark;
    const auto markHere = [&] { *mark++ = static_cast<std::uint32_t>(out - begin); };
    for (std::size_t k = 0; k + 2 < numbers.size(); k += 3) {
        markHere();
        PutPart<kParts, 0>(out);
        out = WriteNumber(out, numbers[k]);
        markHere();
        PutPart<kParts, 1>(out);
        out = WriteNumber(out, numbers[k + 1]);
        markHere();
        PutPart<kParts, 2>(out);
        out = WriteNumber(out, numbers[k + 2]);
        markHere();
        PutPart<kParts, 3>(out);
    }
    text.resize(static_cast<std::size_t>(out - begin));
}

// Runs of the model's lists: its elements' full runs, and the runs each
// object and the package begin and end with, partial ones among them.
std::uint64_t RunsFor(std::uint64_t vertices, std::uint64_t triangles) {
    return vertices / kElementsPerRun + triangles / kElementsPerRun + kMostObjects * 6 + 2;
}

// The model's text is at most this long.
std::uint64_t ModelTextBound(std::uint64_t vertices, std::uint64_t triangles, std::uint64_t idBytes) {
    const WideBytes lists = WideBytes{vertices} * kMostVertexBytes + WideBytes{triangles} * kMostTriangleBytes;
    const WideBytes around =
        kModelHead.size() + kBuildHead.size() + kModelEnd.size() +
        kMostObjects * (WideBytes{idBytes} + kMostObjectText + kVerticesEnd.size() + kObjectEnd.size() + 8);
    return Clamped(lists + around);
}

// The empty blocks before an object's triangles take less than this.
constexpr std::uint64_t kMostPadding = 3 * kAheadAlignment;

// Deflated or not, the model part takes at most this.
std::uint64_t ModelPartBound(std::uint64_t vertices, std::uint64_t triangles, std::uint64_t idBytes) {
    return Clamped(
        WideBytes{DeflatedBound(ModelTextBound(vertices, triangles, idBytes), RunsFor(vertices, triangles))} +
        kMostObjects * kMostPadding);
}

// The model's lists a run at a time, whatever the pieces they come in: the
// vertices queued into the package, the triangles ahead of it.
// Runs cut at fixed counts give the same bytes for every thread count.
class ModelBatches {
public:
    explicit ModelBatches(RunPipeline& pipeline) : m_pipeline(pipeline) { Renew(); }

    void AddVertices(std::span<const float> xyz) { Add<kVertexParts>(xyz, m_xyz, kPackage, kMostVertexBytes); }
    void AddTriangles(std::span<const std::uint32_t> corners) {
        Add<kTriangleParts>(corners, m_corners, kAhead, kMostTriangleBytes);
        m_triangles += corners.size() / 3;
    }
    // Queues what is left.
    void Flush() {
        if (!m_xyz.empty()) Queue<kVertexParts>(m_xyz, kPackage, kMostVertexBytes);
        if (!m_corners.empty()) Queue<kTriangleParts>(m_corners, kAhead, kMostTriangleBytes);
    }
    std::uint64_t triangles() const { return m_triangles; }

private:
    void Renew() {
        m_xyz.reserve(3 * kElementsPerRun);
        m_corners.reserve(3 * kElementsPerRun);
    }
    template <const ElementParts& kParts, typename Number>
    void Add(std::span<const Number> numbers, std::vector<Number>& batch, Lane lane, std::uint64_t mostBytes) {
        while (!numbers.empty()) {
            const std::size_t take = std::min(numbers.size(), 3 * kElementsPerRun - batch.size());
            batch.insert(batch.end(), numbers.begin(), numbers.begin() + static_cast<std::ptrdiff_t>(take));
            numbers = numbers.subspan(take);
            if (batch.size() == 3 * kElementsPerRun) Queue<kParts>(batch, lane, mostBytes);
        }
    }
    template <const ElementParts& kParts, typename Number>
    void Queue(std::vector<Number>& batch, Lane lane, std::uint64_t mostBytes) {
        m_pipeline.Queue(lane, [numbers = std::move(batch), mostBytes](RunText& run) {
            AppendElements<kParts, Number>(run, numbers, mostBytes);
        });
        batch = {};
        Renew();
    }

    RunPipeline& m_pipeline;
    std::vector<float> m_xyz;
    std::vector<std::uint32_t> m_corners;
    std::uint64_t m_triangles = 0;
};

// A stretch of a mesh as its builder fills it: the vertices as floats, as
// 3MF readers store them (each written as its shortest exact text), and
// the triangles' indices.
class ModelPiece : public MeshPiece {
public:
    void Vertex(const PrintVertex& v) override {
        m_xyz.insert(m_xyz.end(), {static_cast<float>(v.position.x), static_cast<float>(v.position.y),
                                   static_cast<float>(v.position.z)});
    }
    explicit ModelPiece(std::uint32_t firstVertex) : m_firstVertex(firstVertex) {}
    void Triangle(const PrintVertex& a, const PrintVertex& b, const PrintVertex& c) override {
        m_corners.insert(m_corners.end(), {m_firstVertex + a.index, m_firstVertex + b.index, m_firstVertex + c.index});
    }
    bool Full() const override {
        return m_xyz.size() >= 3 * kElementsPerPiece || m_corners.size() >= 3 * kElementsPerPiece;
    }

    // Hands the piece's lists on and leaves it empty.
    void MoveTo(ModelBatches& batches) {
        batches.AddVertices(m_xyz);
        batches.AddTriangles(m_corners);
        m_xyz.clear();
        m_corners.clear();
    }

private:
    std::uint32_t m_firstVertex;  // the object's number of the mesh's vertex 0
    std::vector<float> m_xyz;
    std::vector<std::uint32_t> m_corners;
};

// The pieces of a build, in the mesh's order, into the batches.
class ModelPieces : public PieceConsumer {
public:
    ModelPieces(ModelBatches& batches, std::uint32_t firstVertex) : m_batches(batches), m_firstVertex(firstVertex) {}
    std::unique_ptr<MeshPiece> MakePiece() override { return std::make_unique<ModelPiece>(m_firstVertex); }
    void Take(MeshPiece& piece) override { static_cast<ModelPiece&>(piece).MoveTo(m_batches); }

private:
    ModelBatches& m_batches;
    std::uint32_t m_firstVertex;
};

// 3MF's vertex indices are 32-bit: a larger mesh is refused before any
// file is touched.
// The solid and the lattice are one mesh, their vertices numbered together.
void CheckIndices(const PrintJob& job) {
    const std::uint64_t vertices = job.faceTally().vertices + job.wireTally().vertices;
    if (vertices > std::numeric_limits<std::uint32_t>::max() ||
        job.triangles() > std::numeric_limits<std::uint32_t>::max())
        throw GridTooLarge("The 3MF file is too large: a mesh of " + std::to_string(job.triangles()) +
                           " triangles is more than 3MF's 32-bit indices hold");
}

// The package's parts in their order, the model's content at most
// `modelBound` bytes: what the package is made of and what its room is
// counted from.
std::array<ZipPart, 3> PackageParts(std::uint64_t modelBound) {
    return {ZipPart{kContentTypesPart, DeflatedBound(kContentTypes.size(), 1)},
            ZipPart{kRelationshipsPart, DeflatedBound(kRelationships.size(), 1)}, ZipPart{kModelPart, modelBound}};
}

// The package into `out`; returns the triangles.
std::uint64_t WritePackage(PrintJob& job, const std::string& id, OrderedSink& sink, ByteSink& out,
                           PrintReport& report) {
    CheckIndices(job);
    // An object without a triangle is not a valid 3MF object: left out.
    const bool face = job.face() && job.faceTally().triangles > 0;
    const bool wire = job.wire() && job.wireTally().triangles > 0;

    ThreeMfSpool file(out);
    ZipStream zip([&file](std::string_view bytes) { file.Write(bytes); });
    {
        RunDeflater deflater(kLevel);
        zip.Add(kContentTypesPart, kContentTypes, deflater);
        zip.Add(kRelationshipsPart, kRelationships, deflater);
    }
    const std::uint64_t modelBound =
        ModelPartBound((face ? job.faceTally().vertices : 0) + (wire ? job.wireTally().vertices : 0),
                       (face ? job.faceTally().triangles : 0) + (wire ? job.wireTally().triangles : 0), id.size());
    zip.Begin(kModelPart, PackageParts(modelBound).back().mostBytes);

    // The triangles of the object being written, deflated: written ahead
    // into the file past the room its vertices can take, and moved down
    // after them once they are all in (threemf_spool.h).
    std::uint64_t ahead = 0;
    DeflatedRun aheadRun;
    // The runs are made on the build's threads, beside its chunks.
    RunPipeline pipeline(job.threads(), kLevel, [&](int lane, std::string_view deflated, const DeflatedRun& run) {
        if (lane == kPackage) {
            zip.Write(deflated, run);
        } else {
            file.WriteAhead(ahead + aheadRun.deflatedBytes, deflated);
            aheadRun.Append(run);
        }
    });
    const auto queueText = [&pipeline](Lane lane, std::string text) {
        pipeline.Queue(lane, [text = std::move(text)](RunText& run) { run.text += text; });
    };

    queueText(kPackage, std::string(kModelHead));
    // The solid and the lattice as one mesh, the lattice's vertices
    // numbered on after the solid's, as the STL file has them: slicers then
    // print one body, the overlap once, where two objects (or two parts of
    // one) would each be printed whole.
    const std::string name = face && wire ? id : id + (face ? "_Face" : "_Wire");
    std::uint64_t triangles = 0;
    if (face || wire) {
        ahead = AheadOffset(file.written() + modelBound);
        aheadRun = {};
        queueText(kPackage, ObjectHead(1, name));
        queueText(kAhead, std::string(kVerticesEnd));
        ModelBatches batches(pipeline);
        if (face) {
            ModelPieces pieces(batches, 0);
            TakeSolid(report, job.BuildFace(pieces));
        }
        if (wire) {
            ModelPieces pieces(batches, face ? static_cast<std::uint32_t>(job.faceTally().vertices) : 0);
            TakeLattice(report, job.BuildWire(pieces));
        }
        batches.Flush();
        queueText(kAhead, std::string(kObjectEnd));
        pipeline.Drain();
        // Empty blocks up to a block of the file system, so that the room
        // between the vertices and the triangles can be collapsed out.
        const std::uint64_t padding = EmptyBlocksToAlign(file.written(), kAheadAlignment);
        zip.Write(EmptyBlocks(padding), DeflatedRun{0, padding, 0});
        file.TakeAhead([&sink] { sink.StillWriting(); });
        zip.WroteDirectly(aheadRun);
        triangles = batches.triangles();
    }
    queueText(kPackage, std::string(kBuildHead) + (face || wire ? BuildItem(1) : "") + std::string(kModelEnd));
    pipeline.Drain();
    zip.End();
    zip.Finish();
    return triangles;
}

}  // namespace

ThreeMfRoom ThreeMfRoomBound(std::uint64_t vertices, std::uint64_t triangles, std::uint64_t idBytes) {
    ThreeMfRoom room;
    room.package = ZipPackageBound(PackageParts(ModelPartBound(vertices, triangles, idBytes)));
    const WideBytes triangleText =
        WideBytes{triangles} * kMostTriangleBytes + kMostObjects * (kVerticesEnd.size() + kObjectEnd.size());
    room.scratch = DeflatedBound(Clamped(triangleText), triangles / kElementsPerRun + kMostObjects * 3);
    return room;
}

PrintReport Write3mfDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, const GridPlan& grids) {
    return WritePrintFile(shape, name, options, grids, FaceFormat::ThreeMf, FitsThreeMf, WritePackage);
}

// For an identifier at most one longer than the name (or "Dome").
std::uint64_t ThreeMfSizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids) {
    const ThreeMfRoom room = ThreeMfRoomBound(bound::PrintVertices(grids, shape), bound::PrintTriangles(grids, shape),
                                              std::max<std::uint64_t>(name.size() + 1, 4));
    return bound::Add(room.package, room.scratch);
}

}  // namespace cupolith
