/*
 * Writes the dome as a binary glTF file: mesh walks fill scratch files with vertices, triangle
 * indices and line indices, and a JSON description is then put in front of them. GltfMesh receives
 * a walk and sorts it into BinaryLists; GltfModel gives each list handed to Accessor a place in
 * one shared buffer. GltfModel::Write must come last, since the lengths in the header depend on
 * the lists, and the meshes have to stay alive until it has copied them.
 */
#include "output/gltf_writer.h"

#include <tiny_gltf.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <sstream>
#include <string>

#include "output/file_frame.h"
#include "output/node_mesh.h"
#include "output/obj_writer.h"
#include "output/size_bound.h"
#include "output/spool_file.h"

namespace cupolith {

namespace {

// FaceMaterial's default: DomeDefault's pigment rgb <.8, .8, 1>, matte.
constexpr double kFaceColour[4] = {0.8, 0.8, 1.0, 1.0};

// Stored byte for byte by BinaryList::Add, so it must stay three packed floats, 12 bytes, as a
// VEC3 of FLOAT requires.
struct Float3 {
    float x, y, z;
};

// Positions and normals both pass through here, so they get the same change of frame before the
// narrowing to single precision.
Float3 AsFloats(const Point3& p) {
    const Point3 q = ToObjFrame(p);
    return {static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z)};
}

Point3 AsPoint(const Float3& f) { return {f.x, f.y, f.z}; }

// A list of little-endian binary values in a scratch file, with its count
// and, for positions, the bounds glTF wants stated.
class BinaryList {
public:
    explicit BinaryList(const std::filesystem::path& target) : m_file(target) {}

    // Copies the object's raw bytes, so T must hold neither padding nor pointers. The count rises
    // by one a call: a uv pair counts once, but a triangle's three indices count as three.
    template <typename T>
    void Add(const T& value) {
        static_assert(std::endian::native == std::endian::little, "glTF's binary data is little-endian");
        m_file.Write(std::string_view(reinterpret_cast<const char*>(&value), sizeof value));
        ++m_count;
    }
    // The bounds are taken from the narrowed floats, not from the doubles they came from, so they
    // match the stored values exactly.
    void AddBounded(const Float3& p) {
        const float v[3] = {p.x, p.y, p.z};
        for (int k = 0; k < 3; ++k) {
            m_min[k] = std::min(m_min[k], static_cast<double>(v[k]));
            m_max[k] = std::max(m_max[k], static_cast<double>(v[k]));
        }
        Add(p);
    }

    std::uint64_t count() const { return m_count; }
    std::uint64_t bytes() const { return m_file.size(); }
    std::vector<double> min() const { return {m_min[0], m_min[1], m_min[2]}; }
    std::vector<double> max() const { return {m_max[0], m_max[1], m_max[2]}; }
    SpoolFile& file() { return m_file; }

private:
    SpoolFile m_file;
    std::uint64_t m_count = 0;
    // The bounds start out reversed, so that the first point replaces both. An empty list still
    // holds these values, but Accessor returns before it would read them.
    double m_min[3] = {std::numeric_limits<double>::max(), std::numeric_limits<double>::max(),
                       std::numeric_limits<double>::max()};
    double m_max[3] = {std::numeric_limits<double>::lowest(), std::numeric_limits<double>::lowest(),
                       std::numeric_limits<double>::lowest()};
};

// One walk's vertices and the triangles and lines on them.
class GltfMesh : public MeshVisitor {
public:
    GltfMesh(const std::filesystem::path& target, const NodeGrid& grid, bool normals)
        : m_positions(target), m_textures(target), m_triangles(target), m_lines(target), m_grid(grid) {
        if (normals) m_normals.emplace(target);
    }

    // One call adds one entry to each vertex list in use, which keeps position, normal and texture
    // coordinate under the same index.
    void Vertex(const MeshVertex& vertex) override {
        m_positions.AddBounded(AsFloats(vertex.position));
        if (m_normals) m_normals->Add(AsFloats(vertex.normal));
        // glTF puts v = 0 at the image's top: the apex.
        const float uv[2] = {static_cast<float>(TextureU(vertex.column, m_grid.columns)),
                             static_cast<float>(1.0 - TextureV(vertex.row, m_grid.rows))};
        m_textures.Add(uv);
    }

    // Corners that differ as doubles may coincide as floats: 1.00000001 and 1.00000002 both become
    // 1. A triangle found degenerate is dropped, but its vertices stay, so the indices of the
    // others do not shift.
    void Triangle(const MeshTriangle& triangle) override {
        const MeshCorner* c = triangle.corner;
        // What the file holds decides: single-precision corners.
        if (IsDegenerate(AsPoint(AsFloats(*c[0].position)), AsPoint(AsFloats(*c[1].position)),
                         AsPoint(AsFloats(*c[2].position))))
            return;
        for (int k = 0; k < 3; ++k) m_triangles.Add(static_cast<std::uint32_t>(c[k].vertex));
    }

    // The narrowing relies on CheckIndices, which refuses a grid with too many vertices before its
    // walk starts.
    void Line(std::uint64_t a, std::uint64_t b) override {
        m_lines.Add(static_cast<std::uint32_t>(a));
        m_lines.Add(static_cast<std::uint32_t>(b));
    }

    BinaryList& positions() { return m_positions; }
    std::optional<BinaryList>& normals() { return m_normals; }
    BinaryList& textures() { return m_textures; }
    BinaryList& triangles() { return m_triangles; }
    BinaryList& lines() { return m_lines; }

private:
    BinaryList m_positions;
    std::optional<BinaryList> m_normals;
    BinaryList m_textures;
    BinaryList m_triangles;  // three indices a triangle
    BinaryList m_lines;      // two a line
    NodeGrid m_grid;
};

// The glTF description around the binary lists, which follow one another
// in one buffer in the order they are added.
class GltfModel {
public:
    GltfModel() {
        m_model.asset.version = "2.0";
        m_model.asset.generator = "Cupolith " CUPOLITH_VERSION;
    }

    // An accessor of `count` elements from `list`; -1 for an empty list.
    int Accessor(BinaryList& list, std::uint64_t count, int componentType, int type, int target, bool bounds = false) {
        // glTF asks for a count and a byte length of at least 1, so an empty list gets neither
        // view nor accessor.
        if (count == 0) return -1;
        tinygltf::BufferView view;
        view.buffer = 0;
        // The view starts where the lists added so far end: after 15 positions of 12 bytes each,
        // the next one starts at 180. The elements are built of 4-byte values, so the offsets stay
        // multiples of 4, as glTF's alignment asks.
        view.byteOffset = static_cast<std::size_t>(m_bytes);
        view.byteLength = static_cast<std::size_t>(list.bytes());
        view.target = target;
        m_model.bufferViews.push_back(view);
        // Only a pointer is kept. Write copies the files in this order, so it has to match the
        // order in which the offsets were given out.
        m_lists.push_back(&list.file());
        m_bytes += list.bytes();
        tinygltf::Accessor accessor;
        accessor.bufferView = static_cast<int>(m_model.bufferViews.size()) - 1;
        accessor.byteOffset = 0;
        accessor.componentType = componentType;
        accessor.count = static_cast<std::size_t>(count);
        accessor.type = type;
        if (bounds) {
            accessor.minValues = list.min();
            accessor.maxValues = list.max();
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

    // Adds a mesh and its node as a pair. No node is made a child of another, which lets Write
    // list them all as roots of the scene.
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

    // The whole file: header, the description, the binary lists.
    void Write(OrderedSink& sink) {
        // glTF does not allow an empty node list in a scene, so a dome without elements gets no
        // scene at all.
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
        // The one buffer is this file's binary chunk; TinyGLTF would want it
        // in memory, so its entry is added here.
        if (m_bytes > 0) {
            // The last brace closes the whole JSON object. The leading comma is valid because the
            // asset entry set in the constructor precedes it.
            const std::size_t close = json.rfind('}');
            json.insert(close, ",\"buffers\":[{\"byteLength\":" + std::to_string(m_bytes) + "}]");
        }
        while (json.size() % 4 != 0) json += ' ';
        // 12 bytes of file header, 8 of JSON chunk header, and 8 more when a binary chunk follows.
        // With 400 bytes of padded JSON and 72 of lists: 12 + 8 + 400 + 8 + 72 = 500. The lists
        // need no padding, being whole 4-byte values.
        const std::uint64_t length = 12 + 8 + json.size() + (m_bytes > 0 ? 8 + m_bytes : 0);
        // Tested before the first word goes out: the length fields have 32 bits, and a larger
        // value would wrap.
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
        for (SpoolFile* list : m_lists) list->CopyTo(sink);
    }

private:
    // Copies the word in the machine's own byte order, which the assertion in BinaryList::Add
    // holds to little-endian, as a .glb needs.
    static void Word(OrderedSink& sink, std::uint32_t word) {
        char bytes[4];
        std::memcpy(bytes, &word, 4);
        sink.Text(std::string_view(bytes, 4));
    }

    tinygltf::Model m_model;
    std::vector<SpoolFile*> m_lists;
    std::uint64_t m_bytes = 0;
};

// Vertices of a walk at the most, refused when 32-bit indices cannot name them.
void CheckIndices(const NodeGrid& grid) {
    // Widened first, so that the sums and the product are worked out in 64 bits. 4 columns and 2
    // rows give 5 x 3 = 15 nodes.
    const std::uint64_t nodes = (std::uint64_t{grid.columns} + 1) * (std::uint64_t{grid.rows} + 1);
    // With UINT32_MAX vertices the highest index is UINT32_MAX - 1, which keeps clear of the value
    // glTF reserves for primitive restart.
    if (nodes > UINT32_MAX)
        throw GridTooLarge("The glTF file is too large: " + std::to_string(nodes) +
                           " vertices pass what 32-bit indices can name");
}

// Asks for the bounds because glTF requires them on POSITION accessors; the other lists go
// without.
int PositionsOf(GltfModel& model, GltfMesh& mesh) {
    return model.Accessor(mesh.positions(), mesh.positions().count(), TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                          TINYGLTF_TARGET_ARRAY_BUFFER, true);
}

int LinesOf(GltfModel& model, GltfMesh& mesh) {
    return model.Accessor(mesh.lines(), mesh.lines().count(), TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT,
                          TINYGLTF_TYPE_SCALAR, TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
}

// No material is set, so a viewer draws the lines with glTF's default one.
tinygltf::Primitive LinePrimitive(int positions, int lines) {
    tinygltf::Primitive primitive;
    primitive.mode = TINYGLTF_MODE_LINE;
    primitive.attributes["POSITION"] = positions;
    primitive.indices = lines;
    return primitive;
}

}  // namespace

WriteReport WriteGltfFile(CDomeShape& shape, std::string_view name, const WriteOptions& options) {
    if (shape.m_Wire == 0 && shape.m_Face == 0) return {};
    const MeshWalks walks = PlanMeshWalks(shape);
    // Both checks run before WriteFileFrame is called, so a grid too large for the indices is
    // refused before the output is begun.
    if (walks.faces) CheckIndices(walks.faceGrid);
    if (walks.wireOwn) CheckIndices(walks.wireGrid);
    return WriteFileFrame(
        name, ".glb", options, walks.cells,
        [&](OrderedSink& sink, const std::string& id, const std::filesystem::path& target) -> std::uint64_t {
            GltfModel model;
            // Both meshes are declared outside the branches because the model keeps pointers to
            // their scratch files until model.Write has run.
            std::optional<GltfMesh> faces;
            std::optional<GltfMesh> wireOnly;
            std::uint64_t elements = 0;
            if (walks.faces) {
                faces.emplace(target, walks.faceGrid, walks.faceParts.normals);
                WalkNodeMesh(shape, walks.faceGrid, VertexSharing::TextureNodes, walks.faceParts, *faces, sink);
                // The lists count indices: 36 entries make 12 triangles, and 10 line entries make
                // 5 lines.
                const std::uint64_t triangles = faces->triangles().count() / 3;
                elements += triangles + faces->lines().count() / 2;
                if (triangles > 0 || faces->lines().count() > 0) {
                    // Added once and shared: the lines of this walk index the same vertices as its
                    // triangles.
                    const int positions = PositionsOf(model, *faces);
                    const int normals = faces->normals()
                                            ? model.Accessor(*faces->normals(), faces->normals()->count(),
                                                             TINYGLTF_COMPONENT_TYPE_FLOAT, TINYGLTF_TYPE_VEC3,
                                                             TINYGLTF_TARGET_ARRAY_BUFFER)
                                            : -1;
                    const int textures =
                        model.Accessor(faces->textures(), faces->textures().count(), TINYGLTF_COMPONENT_TYPE_FLOAT,
                                       TINYGLTF_TYPE_VEC2, TINYGLTF_TARGET_ARRAY_BUFFER);
                    if (triangles > 0) {
                        tinygltf::Primitive primitive;
                        primitive.mode = TINYGLTF_MODE_TRIANGLES;
                        primitive.attributes["POSITION"] = positions;
                        if (normals >= 0) primitive.attributes["NORMAL"] = normals;
                        primitive.attributes["TEXCOORD_0"] = textures;
                        primitive.indices = model.Accessor(faces->triangles(), faces->triangles().count(),
                                                           TINYGLTF_COMPONENT_TYPE_UNSIGNED_INT, TINYGLTF_TYPE_SCALAR,
                                                           TINYGLTF_TARGET_ELEMENT_ARRAY_BUFFER);
                        primitive.material = model.FaceMaterial();
                        model.Node(id + "_Face", primitive);
                    }
                    // Tested apart from the triangles, since lines can remain when every triangle
                    // was dropped as degenerate.
                    if (faces->lines().count() > 0)
                        model.Node(id + "_Wire", LinePrimitive(positions, LinesOf(model, *faces)));
                }
            }
            // A wire with its own grid is walked separately. Its indices refer to the vertices of
            // that walk, so it needs a positions accessor of its own.
            if (walks.wireOwn) {
                wireOnly.emplace(target, walks.wireGrid, false);
                WalkNodeMesh(shape, walks.wireGrid, VertexSharing::Nodes, walks.wireParts, *wireOnly, sink);
                elements += wireOnly->lines().count() / 2;
                if (wireOnly->lines().count() > 0) {
                    const int positions = PositionsOf(model, *wireOnly);
                    model.Node(id + "_Wire", LinePrimitive(positions, LinesOf(model, *wireOnly)));
                }
            }
            model.Write(sink);
            return elements;
        },
        DiskSpaceBound(shape, name, FaceFormat::Gltf));
}

}  // namespace cupolith
