#include "formats/gltf_writer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>

#include "formats/bound_parts.h"
#include "formats/file_frame.h"
#include "formats/held_numbers.h"
#include "formats/obj_writer.h"
#include "formats/print_writer.h"
#include "formats/size_bound.h"
#include "mesh/grid_plan.h"
#include "mesh/node_mesh.h"

namespace cupolith {

namespace {

// FaceMaterial's default: DomeDefault's pigment rgb <.8, .8, 1>, matte.
constexpr double kFaceColour[4] = {0.8, 0.8, 1.0, 1.0};

struct Float3 {
    float x, y, z;
};

// A double rounded to the float the file holds. The empty asm makes the
// float a value of its own: GCC 12 at -O3 otherwise folds the round trip
// back to double away for vectorised pairs, and the triangles without area
// would then be judged in double precision.
float Narrow(double value) {
    float rounded = static_cast<float>(value);
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    asm("" : "+x"(rounded));  // the value stays in its vector register
#elif defined(__GNUC__) && defined(__aarch64__)
    asm("" : "+w"(rounded));
#else
    volatile float held = rounded;
    rounded = held;
#endif
    return rounded;
}

Float3 AsFloats(const Point3& p) {
    const Point3 q = ToObjFrame(p);
    return {Narrow(q.x), Narrow(q.y), Narrow(q.z)};
}

Point3 AsPoint(const Float3& f) { return {f.x, f.y, f.z}; }

// The nodes a glTF holds: writable, and every coordinate a float. The
// tally and every list walk the grid by it.
bool HoldsAsFloats(const Point3& node) {
    const Point3 q = ToObjFrame(node);
    return IsWritable(node) && FitsFloat(q.x) && FitsFloat(q.y) && FitsFloat(q.z);
}

// About a node's bytes in the largest list (two triangles' indices).
constexpr std::size_t kNodeBytes = 24;

// What the file holds decides: single-precision corners.
Point3 AsHeld(const Point3& p) { return AsPoint(AsFloats(p)); }

// What the description states of a walk's lists, counted by a first walk:
// the triangles and lines drawn and the bounds of the positions.
struct GltfTally {
    std::uint64_t triangles = 0;
    std::uint64_t lines = 0;
    // Kept as the floats the file holds: no conversion for a compiler to
    // fold away.
    float min[3] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::max()};
    float max[3] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest(),
                    std::numeric_limits<float>::lowest()};

    void Bound(const Float3& p) {
        const float v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], v[k]);
            max[k] = std::max(max[k], v[k]);
        }
    }
    // Sums and bounds: the same whatever the order of the pieces.
    void Add(const GltfTally& other) {
        triangles += other.triangles;
        lines += other.lines;
        for (int k = 0; k < 3; ++k) {
            min[k] = std::min(min[k], other.min[k]);
            max[k] = std::max(max[k], other.max[k]);
        }
    }
};

// The first walk: each thread's tally of its pieces in its own entry.
class TallyPiece : public PieceVisitor {
public:
    explicit TallyPiece(GltfTally& tally) : m_tally(&tally) {}
    void BeginPiece(std::uint64_t, TextChunk&) override {}
    void Vertex(const MeshVertex& vertex) override { m_tally->Bound(AsFloats(vertex.position)); }
    void Triangle(const MeshTriangle& triangle) override {
        if (IsDrawable(triangle)) ++m_tally->triangles;
    }
    void Line(std::uint64_t, std::uint64_t) override { ++m_tally->lines; }

private:
    GltfTally* m_tally;
};

// A visitor writing little-endian binary values into its piece's chunk.
class BinaryPiece : public PieceVisitor {
public:
    void BeginPiece(std::uint64_t, TextChunk& out) override { m_out = &out; }
    void Vertex(const MeshVertex&) override {}

protected:
    template <typename T>
    void Add(const T& value) {
        static_assert(std::endian::native == std::endian::little, "glTF's binary data is little-endian");
        m_out->Append(std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
    }

private:
    TextChunk* m_out = nullptr;
};

class PositionData : public BinaryPiece {
public:
    void Vertex(const MeshVertex& vertex) override { Add(AsFloats(vertex.position)); }
};

class NormalData : public BinaryPiece {
public:
    void Vertex(const MeshVertex& vertex) override { Add(AsFloats(vertex.normal)); }
};

class TextureData : public BinaryPiece {
public:
    explicit TextureData(const NodeGrid& grid) : m_grid(grid) {}
    void Vertex(const MeshVertex& vertex) override {
        // glTF puts v = 0 at the image's top: the apex.
        const float uv[2] = {static_cast<float>(TextureU(vertex.column, m_grid.columns)),
                             static_cast<float>(1.0 - TextureV(vertex.row, m_grid.rows))};
        Add(uv);
    }

private:
    NodeGrid m_grid;
};

class TriangleData : public BinaryPiece {
public:
    void Triangle(const MeshTriangle& triangle) override {
        if (!IsDrawable(triangle)) return;
        const std::uint32_t corners[3] = {static_cast<std::uint32_t>(triangle.corner[0].vertex),
                                          static_cast<std::uint32_t>(triangle.corner[1].vertex),
                                          static_cast<std::uint32_t>(triangle.corner[2].vertex)};
        Add(corners);
    }
};

class LineData : public BinaryPiece {
public:
    void Line(std::uint64_t a, std::uint64_t b) override {
        const std::uint32_t ends[2] = {static_cast<std::uint32_t>(a), static_cast<std::uint32_t>(b)};
        Add(ends);
    }
};

// One walk's pieces, its tally, and the parts each list's walk takes.
struct GltfWalk {
    std::unique_ptr<MeshPieces> pieces;
    GltfTally tally;
    MeshParts parts;  // the first walk's

    // Writes a list of the walk, of `bytesPerNode` a node, with `parts`'
    // triangles, lines and normals only when asked.
    template <typename Data, typename... Arguments>
    std::function<void(OrderedSink&)> List(bool triangles, bool lines, bool normals, std::size_t bytesPerNode,
                                           const Arguments&... arguments) {
        MeshParts own = parts;
        own.triangles = triangles && parts.triangles;
        own.lines = lines && parts.lines;
        own.normals = normals;
        own.countInSink = false;  // counted by the first walk
        MeshPieces* walked = pieces.get();
        return [walked, own, bytesPerNode, arguments...](OrderedSink& sink) {
            walked->Walk(sink, own, bytesPerNode, [&] { return std::make_unique<Data>(arguments...); });
        };
    }
};

// The first walk of a grid: the vertices counted, the tally.
GltfWalk TallyWalk(const CDomeShape& shape, OrderedSink& sink, const NodeGrid& grid, VertexSharing sharing,
                   const MeshParts& parts, unsigned walks, unsigned threads) {
    GltfWalk walk;
    walk.parts = parts;
    walk.parts.countInSink = true;  // the elements left out
    walk.parts.judge = AsHeld;
    walk.pieces =
        std::make_unique<MeshPieces>(shape, grid, sharing, parts.normals, kNodeBytes, threads, walks, HoldsAsFloats);
    std::deque<GltfTally> tallies;  // one a thread; made on this one
    MeshParts counting = walk.parts;
    counting.normals = false;
    walk.pieces->Walk(sink, counting, 0, [&] { return std::make_unique<TallyPiece>(tallies.emplace_back()); });
    for (const GltfTally& t : tallies) walk.tally.Add(t);
    return walk;
}

// The glTF description around the binary lists, which follow one another
// in one buffer in the order they are added.
class GltfModel {
public:
    GltfModel() {
        m_model.asset.version = "2.0";
        m_model.asset.generator = "Cupolith " CUPOLITH_VERSION;
    }

    // An accessor of `count` elements of `elementBytes` bytes, the list
    // `write` writes; -1 for an empty list.
    int Accessor(std::uint64_t count, std::size_t elementBytes, int componentType, int type, int target,
                 std::function<void(OrderedSink&)> write, const GltfTally* bounds = nullptr) {
        if (count == 0) return -1;
        const std::uint64_t bytes = count * elementBytes;
        tinygltf::BufferView view;
        view.buffer = 0;
        view.byteOffset = static_cast<std::size_t>(m_bytes);
        view.byteLength = static_cast<std::size_t>(bytes);
        view.target = target;
        m_model.bufferViews.push_back(view);
        m_lists.push_back(std::move(write));
        m_bytes += bytes;
        tinygltf::Accessor accessor;
        accessor.bufferView = static_cast<int>(m_model.bufferViews.size()) - 1;
        accessor.byteOffset = 0;
        accessor.componentType = componentType;
        accessor.count = static_cast<std::size_t>(count);
        accessor.type = type;
        if (bounds) {
            for (int k = 0; k < 3; ++k) {
                accessor.minValues.push_back(static_cast<double>(bounds->min[k]));
                accessor.maxValues.push_back(static_cast<double>(bounds->max[k]));
            }
        }
        m_model.accessors.push_back(accessor);
        return static_cast<int>(m_model.accessors.size()) - 1;
    }

    int FaceMaterial() {
        tinygltf::Material material;
        material.name = "FaceMaterial";
        material.pbrMetallicRoughness.baseColorFactor.assign(std::begin(kFaceColour), std::end(kFaceColour));
        material.pbrMetallicRoughness.metallicFactor = 0.0;
        material.pbrMetallicRoughness.roughnessFactor = 1.0;
        material.doubleSided = true;  // an open shell, seen from inside too
        m_model.materials.push_back(material);
        return static_cast<int>(m_model.materials.size()) - 1;
    }

    void Node(const std::string& name, const tinygltf::Primitive& primitive) {
        tinygltf::Mesh mesh;
        mesh.name = name;
        mesh.primitives.push_back(primitive);
        m_model.meshes.push_back(mesh);
        tinygltf::Node node;
        node.name = name;
        node.mesh = static_cast<int>(m_model.meshes.size()) - 1;
        m_model.nodes.push_back(node);
    }

    // The whole file: header, the description, the binary lists. A file
    // with nothing to draw still has its scene, an empty one: three.js
    // gives no scene at all for a file without one.
    void Write(OrderedSink& sink) {
        if (!m_model.nodes.empty()) {
            tinygltf::Scene scene;
            for (int k = 0; k < static_cast<int>(m_model.nodes.size()); ++k) scene.nodes.push_back(k);
            m_model.scenes.push_back(scene);
            m_model.defaultScene = 0;
        }
        std::ostringstream text;
        tinygltf::TinyGLTF writer;
        writer.WriteGltfSceneToStream(&m_model, text, false, false);
        std::string json = text.str();
        // TinyGLTF writes a scene without nodes as null: that one is added
        // here. So is the entry of the one buffer, this file's binary
        // chunk, which TinyGLTF would want in memory.
        if (m_model.nodes.empty()) AddMember(json, "\"scene\":0,\"scenes\":[{}]");
        if (m_bytes > 0) AddMember(json, "\"buffers\":[{\"byteLength\":" + std::to_string(m_bytes) + "}]");
        while (json.size() % 4 != 0) json += ' ';
        const std::uint64_t length = 12 + 8 + json.size() + (m_bytes > 0 ? 8 + m_bytes : 0);
        if (length > UINT32_MAX) throw GridTooLarge("The glTF file would pass 4 GiB, the most a .glb can hold");
        Word(sink, 0x46546C67);  // "glTF"
        Word(sink, 2);
        Word(sink, static_cast<std::uint32_t>(length));
        Word(sink, static_cast<std::uint32_t>(json.size()));
        Word(sink, 0x4E4F534A);  // "JSON"
        sink.Text(json);
        if (m_bytes == 0) return;
        Word(sink, static_cast<std::uint32_t>(m_bytes));
        Word(sink, 0x004E4942);  // "BIN"
        for (const auto& list : m_lists) list(sink);
    }

private:
    // A member at the end of the description's object.
    static void AddMember(std::string& json, const std::string& member) { json.insert(json.rfind('}'), "," + member); }

    static void Word(OrderedSink& sink, std::uint32_t word) {
        char bytes[4];
        std::memcpy(bytes, &word, 4);
        sink.Text(std::string_view(bytes, 4));
    }

    tinygltf::Model m_model;
    std::vector<std::function<void(OrderedSink&)>> m_lists;
    std::uint64_t m_bytes = 0;
};

// Vertices of a walk at the most, refused when 32-bit indices cannot name them.
void CheckIndices(const NodeGrid& grid) {
    const std::uint64_t nodes = (std::uint64_t{grid.columns} + 1) * (std::uint64_t{grid.rows} + 1);
    if (nodes > UINT32_MAX)
        throw GridTooLarge("The glTF file is too large: " + std::to_string(nodes) +
                           " vertices pass what 32-bit indices can name");
}

int PositionsOf(GltfModel& model, GltfWalk& walk) {
    return model.Accessor(walk.pieces->vertices(), sizeof(Float3), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                          TINYGLTF_TARGET_ARRAY_BUFFER, walk.List<PositionData>(false, false, false, 12), &walk.tally);
}

int LinesOf(GltfModel& model, GltfWalk& walk) {
    return model.Accessor(2 * walk.tally.lines, sizeof(std::uint32_t), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                          TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER,
                          walk.List<LineData>(false, true, false, kNodeBytes));
}

tinygltf::Primitive LinePrimitive(int positions, int lines) {
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_LINE;
    primitive.attributes["POSITION"] = positions;
    primitive.indices = lines;
    return primitive;
}

// The faces' mesh, and the wire frame's lines when they share its grid.
// Returns the elements drawn.
std::uint64_t AddFaces(OrderedSink& sink, GltfModel& model, GltfWalk& walk, const NodeGrid& grid, const std::string& id,
                       bool smooth) {
    const GltfTally& tally = walk.tally;
    MeshPieces& pieces = *walk.pieces;
    if (tally.triangles == 0 && tally.lines == 0) {
        for (int k = 0; k < 3 + (smooth ? 1 : 0) + (walk.parts.lines ? 1 : 0); ++k) pieces.SkipWalk(sink);
        return 0;
    }
    const int positions = PositionsOf(model, walk);
    const int normals =
        smooth ? model.Accessor(pieces.vertices(), sizeof(Float3), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                TINYGLTF_TARGET_ARRAY_BUFFER, walk.List<NormalData>(false, false, true, 12))
               : -1;
    const int textures =
        model.Accessor(pieces.vertices(), 2 * sizeof(float), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC2,
                       TINYGLTF_TARGET_ARRAY_BUFFER, walk.List<TextureData>(false, false, false, 8, grid));
    if (tally.triangles > 0) {
        tinygltf::Primitive primitive;
        primitive.mode = TINYGLTF_MODE_TRIANGLES;
        primitive.attributes["POSITION"] = positions;
        if (normals >= 0) primitive.attributes["NORMAL"] = normals;
        primitive.attributes["TEXCOORD_0"] = textures;
        primitive.indices = model.Accessor(
            3 * tally.triangles, sizeof(std::uint32_t), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
            TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER, walk.List<TriangleData>(true, false, false, kNodeBytes));
        primitive.material = model.FaceMaterial();
        model.Node(id + "_Face", primitive);
    } else {
        pieces.SkipWalk(sink);
    }
    if (tally.lines > 0)
        model.Node(id + "_Wire", LinePrimitive(positions, LinesOf(model, walk)));
    else if (walk.parts.lines)
        pieces.SkipWalk(sink);
    return tally.triangles + tally.lines;
}

// The wire frame's grid of its own: its positions and lines.
std::uint64_t AddWire(OrderedSink& sink, GltfModel& model, GltfWalk& walk, const std::string& id) {
    if (walk.tally.lines == 0) {
        walk.pieces->SkipWalk(sink);
        walk.pieces->SkipWalk(sink);
        return 0;
    }
    const int positions = PositionsOf(model, walk);
    model.Node(id + "_Wire", LinePrimitive(positions, LinesOf(model, walk)));
    return walk.tally.lines;
}

}  // namespace

PrintReport WriteGltfDome(CDomeShape& shape, std::string_view name, const WriteOptions& options,
                          const GridPlan& grids) {
    if (grids.empty()) return {};
    const MeshWalks& walks = grids.walks;
    if (walks.faces) CheckIndices(walks.faceGrid);
    if (walks.wireOwn) CheckIndices(walks.wireGrid);
    return {WriteFileFrame(
        name, DomeFileExtension(FaceFormat::Gltf), options, walks.cells,
        [&](OrderedSink& sink, const std::string& id, const std::filesystem::path&) -> std::uint64_t {
            // The description states the counts and bounds of every list, so
            // a first walk of each grid counts them; each list is then a walk
            // of its own, written in the buffer's order.
            GltfModel model;
            std::uint64_t elements = 0;
            GltfWalk faces, wire;
            const bool smooth = walks.faceParts.normals;
            if (walks.faces) {
                faces = TallyWalk(shape, sink, walks.faceGrid, VertexSharing::TextureNodes, walks.faceParts,
                                  4 + (smooth ? 1 : 0) + (walks.wireOnFaces ? 1 : 0), options.threads);
                elements += AddFaces(sink, model, faces, walks.faceGrid, id, smooth);
            }
            if (walks.wireOwn) {
                wire =
                    TallyWalk(shape, sink, walks.wireGrid, VertexSharing::Nodes, walks.wireParts, 3, options.threads);
                elements += AddWire(sink, model, wire, id);
            }
            model.Write(sink);
            return elements;
        },
        DiskSpaceBound(shape, name, FaceFormat::Gltf, grids))};
}

namespace {

// The JSON of a glb, the dome's name in it.
constexpr std::uint64_t kFixedStructure = 64 * 1024;

// Positions, normals and texture coordinates of every face node, three
// 32-bit indices a triangle, the wire's nodes and two indices a segment.
std::uint64_t GltfBinaryBytes(const CDomeShape& shape, const GridPlan& grids) {
    using bound::Add, bound::Times;
    std::uint64_t binary = Times(bound::FaceNodes(grids), 3 * 4 + 3 * 4 + 2 * 4);
    binary = Add(binary, Times(Times(2, bound::FaceCells(grids)), 3 * 4));
    binary = Add(binary, Times(bound::WireJoints(grids), 3 * 4));
    return Add(binary, Times(bound::WireRods(grids, shape), 2 * 4));
}

}  // namespace

std::uint64_t GltfSizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids) {
    return bound::Add(kFixedStructure + name.size(), GltfBinaryBytes(shape, grids));
}

}  // namespace cupolith
