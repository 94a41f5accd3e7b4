// Helpers of the face format tests: readers of the mesh2 block and of an
// OBJ file that keep every number as written, and shapes whose singular and
// degenerate places are known exactly.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "formats/dome_writer.h"
#include "geometry/base_outlines.h"
#include "geometry/dome_shape.h"
#include "geometry/slope_profiles.h"
#include "geometry/window_profiles.h"
#include "mesh/smooth_mesh.h"
#include "tests/support/include_test_support.h"
#include "tests/support/seam_shapes.h"

namespace cupolith {

// A list of a mesh2 block: its stated count and its entries, each entry
// the numbers between one "<" and its ">".
struct Mesh2List {
    bool present = false;
    std::uint64_t count = 0;
    std::vector<std::vector<double>> entries;
};

struct Mesh2Block {
    bool found = false;  // "NAME_Face = mesh2 {" is there
    Mesh2List vertices;
    Mesh2List normals;
    Mesh2List uv;
    Mesh2List faces;
    Mesh2List uvIndices;
    std::string tail;  // from the line after uv_indices' "}" to the end
};

// The whole file in one read: the tests read many large files, and a
// character-by-character read is slow in the checked build.
inline std::string ReadWhole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(std::max<std::streamoff>(in.tellg(), 0)), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
}

// Equal texts; on a difference only the first differing line is shown,
// not files of megabytes.
inline ::testing::AssertionResult SameText(const std::string& actual, const std::string& expected) {
    if (actual == expected) return ::testing::AssertionSuccess();
    std::size_t at = 0;
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
    auto lineAt = [at](const std::string& text) {
        const std::size_t start = text.rfind('\n', at == 0 ? 0 : at - 1);
        const std::size_t begin = start == std::string::npos ? 0 : start + 1;
        return text.substr(begin, std::min<std::size_t>(text.find('\n', at) - begin, 200));
    };
    return ::testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                         << ", first difference at byte " << at << ":\n  actual:   " << lineAt(actual)
                                         << "\n  expected: " << lineAt(expected);
}

inline double ReadNumber(std::string_view text) {
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) ADD_FAILURE() << "not a number: " << text;
    return value;
}

// The list "name { count, <...>, ... }" found after `from`.
inline Mesh2List ReadList(const std::string& text, std::string_view name, std::size_t from, std::size_t* end) {
    Mesh2List list;
    const std::size_t start = text.find(std::string(name) + " { ", from);
    if (start == std::string::npos) return list;
    list.present = true;
    std::size_t p = start + name.size() + 3;
    const std::size_t close = text.find('}', p);
    const std::size_t first = text.find_first_of(",}", p);
    list.count = static_cast<std::uint64_t>(ReadNumber(std::string_view(text).substr(p, first - p)));
    p = first;
    while (true) {
        const std::size_t open = text.find('<', p);
        if (open == std::string::npos || open > close) break;
        const std::size_t shut = text.find('>', open);
        std::vector<double> numbers;
        std::size_t q = open + 1;
        while (q < shut) {
            const std::size_t comma = std::min(text.find(',', q), shut);
            numbers.push_back(ReadNumber(std::string_view(text).substr(q, comma - q)));
            q = comma + 1;
        }
        list.entries.push_back(std::move(numbers));
        p = shut + 1;
    }
    if (end) *end = close + 2;
    return list;
}

inline Mesh2Block ReadMesh2(const std::string& text) {
    Mesh2Block block;
    const std::size_t start = text.find("_Face = mesh2 {\n");
    if (start == std::string::npos) return block;
    block.found = true;
    std::size_t end = start;
    block.vertices = ReadList(text, "vertex_vectors", start, &end);
    block.normals = ReadList(text, "normal_vectors", start, nullptr);
    block.uv = ReadList(text, "uv_vectors", start, nullptr);
    block.faces = ReadList(text, "face_indices", start, &end);
    block.uvIndices = ReadList(text, "uv_indices", start, &end);
    block.tail = text.substr(end);
    return block;
}

// An OBJ file, read the simple way this program writes it.
struct ObjData {
    struct Corner {
        std::uint64_t v = 0, vt = 0, vn = 0;  // 1-based; 0 when absent
    };
    std::vector<Point3> v;
    std::vector<std::array<double, 2>> vt;
    std::vector<Point3> vn;
    std::vector<std::array<Corner, 3>> f;
    std::vector<std::array<std::uint64_t, 2>> l;
    std::vector<std::string> groups;     // in order
    std::vector<std::string> faceGroup;  // the group of each face
    std::vector<std::string> lineGroup;
    std::vector<std::string> objects;     // in order
    std::vector<std::string> faceObject;  // the object of each face
    std::vector<std::string> lineObject;
    std::string object;
    std::vector<std::string> numbers;  // every number as written, for notation checks
};

inline ObjData ReadObj(const std::string& text) {
    ObjData obj;
    std::istringstream in(text);
    std::string line;
    std::string group;
    auto point = [&obj](std::istringstream& words) {
        std::string x, y, z;
        words >> x >> y >> z;
        obj.numbers.insert(obj.numbers.end(), {x, y, z});
        return Point3{ReadNumber(x), ReadNumber(y), ReadNumber(z)};
    };
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string key;
        words >> key;
        if (key == "v") {
            obj.v.push_back(point(words));
        } else if (key == "vn") {
            obj.vn.push_back(point(words));
        } else if (key == "vt") {
            std::string u, v;
            words >> u >> v;
            obj.numbers.insert(obj.numbers.end(), {u, v});
            obj.vt.push_back({ReadNumber(u), ReadNumber(v)});
        } else if (key == "f") {
            std::array<ObjData::Corner, 3> face{};
            for (ObjData::Corner& corner : face) {
                std::string word;
                words >> word;
                std::uint64_t* parts[3] = {&corner.v, &corner.vt, &corner.vn};
                std::size_t k = 0;
                std::size_t start = 0;
                while (k < 3 && start <= word.size()) {
                    const std::size_t slash = std::min(word.find('/', start), word.size());
                    if (slash > start) *parts[k] = std::stoull(word.substr(start, slash - start));
                    ++k;
                    start = slash + 1;
                }
            }
            std::string extra;
            if (words >> extra) ADD_FAILURE() << "not a triangle: " << line;
            obj.f.push_back(face);
            obj.faceGroup.push_back(group);
            obj.faceObject.push_back(obj.object);
        } else if (key == "l") {
            std::uint64_t a = 0, b = 0;
            words >> a >> b;
            obj.l.push_back({a, b});
            obj.lineGroup.push_back(group);
            obj.lineObject.push_back(obj.object);
        } else if (key == "g") {
            words >> group;
            obj.groups.push_back(group);
        } else if (key == "o") {
            words >> obj.object;
            obj.objects.push_back(obj.object);
        } else if (!key.empty() && key[0] != '#') {
            ADD_FAILURE() << "unexpected line: " << line;
        }
    }
    return obj;
}

// What each format is called and writes, as users and scenes know it: the
// table of formats must say the same.
struct KnownFormat {
    FaceFormat format;
    std::string_view name;        // --format's value
    std::string_view extension;   // of the file written
    std::string_view label;       // the window's button text
    std::string_view buttonName;  // the button's object name
    std::string_view noun;        // the window's messages
    bool print;
};
inline constexpr KnownFormat kKnownFormats[] = {
    {FaceFormat::Union, "inc", ".INC", "&Union", "radioUnion", "include file", false},
    {FaceFormat::Mesh2, "mesh2", ".INC", "&mesh2", "radioMesh2", "include file", false},
    {FaceFormat::Obj, "obj", ".obj", "&OBJ", "radioObj", "OBJ file", false},
    {FaceFormat::Gltf, "gltf", ".glb", "&glTF", "radioGltf", "glTF file", false},
    {FaceFormat::Stl, "stl", ".stl", "&STL", "radioStl", "STL file", true},
    {FaceFormat::ThreeMf, "3mf", ".3mf", "&3MF", "radio3mf", "3MF file", true},
};

inline const KnownFormat& Known(FaceFormat format) {
    for (const KnownFormat& known : kKnownFormats)
        if (known.format == format) return known;
    ADD_FAILURE() << "a format the tests do not know: " << static_cast<int>(format);
    return kKnownFormats[0];
}

// The file name's extension each format writes.
inline std::string ExtensionOf(FaceFormat format) { return std::string(Known(format).extension); }

inline WriteReport WriteIn(CDomeShape& shape, const TempFolder& folder, FaceFormat format, std::string_view name = "") {
    WriteOptions options;
    options.folder = folder.path();
    return WriteDome(shape, name, options, format);
}

// A face-only dome of `columns` x `rows` cells on the default shape.
inline CDomeShape FaceOnly(std::uint32_t sides, std::uint32_t meridian, std::uint32_t parallel, bool smooth = false) {
    CDomeShape shape;
    SetGrid(shape, sides, meridian, 0, parallel, 0);
    shape.m_Wire = 0;
    shape.m_Smooth = smooth ? 1 : 0;
    shape.SelectFunctions();
    return shape;
}

// The grid's texture coordinate index of node (i, j), i from 0 to columns.
inline std::uint64_t TextureIndex(std::uint64_t rows, std::uint64_t i, std::uint64_t j) { return i * (rows + 1) + j; }

// Where the faces put each grid node: texture index to vertex index (from
// 0), read from the corners of the faces; nodes no face uses are absent.
inline std::map<std::uint64_t, std::uint64_t> VertexOfNode(const std::vector<std::array<std::uint64_t, 3>>& faces,
                                                           const std::vector<std::array<std::uint64_t, 3>>& textures) {
    std::map<std::uint64_t, std::uint64_t> vertex;
    for (std::size_t f = 0; f < faces.size(); ++f)
        for (int k = 0; k < 3; ++k) {
            const auto [at, fresh] = vertex.emplace(textures[f][k], faces[f][k]);
            if (!fresh && at->second != faces[f][k]) ADD_FAILURE() << "node " << textures[f][k] << " has two vertices";
        }
    return vertex;
}

// One vertex per distinct node of the default slope: the apex once, the
// seam's column shared.
inline std::uint64_t SharedNodes(std::uint64_t columns, std::uint64_t rows) { return 1 + columns * rows; }

// The union's own normal at a cell corner, where it writes one: the node
// the corner stands for, the corner and the summed normal, as computed.
struct UnionNormal {
    std::uint32_t i, j;
    Point3 position;
    Point3 normal;
};

inline std::vector<UnionNormal> UnionNormals(CDomeShape shape) {
    const std::uint32_t columns = shape.m_Meridian * shape.m_Sides, rows = shape.m_Parallel;
    const double du = (PI_LITERAL + PI_LITERAL) / columns, dv = 1.0 / rows;
    const std::uint32_t offsets[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    std::vector<UnionNormal> normals;
    for (std::uint32_t i = 0; i < columns; ++i)
        for (std::uint32_t j = 0; j < rows; ++j) {
            ComputeStencil(shape, i * du, j * dv, du, dv);
            ComputeNormals(shape);
            for (int k = 0; k < 4; ++k)
                if (IsUsableNormal(shape.m_Normal[k]))
                    normals.push_back({i + offsets[k][0], j + offsets[k][1], shape.m_Stencil[k], shape.m_Normal[k]});
        }
    return normals;
}

// The angle between two directions, in degrees.
inline double AngleDegrees(const Point3& a, const Point3& b) {
    const double c = (a.x * b.x + a.y * b.y + a.z * b.z) /
                     std::sqrt((a.x * a.x + a.y * a.y + a.z * a.z) * (b.x * b.x + b.y * b.y + b.z * b.z));
    return std::acos(std::clamp(c, -1.0, 1.0)) * 180 / 3.14159265358979323846;
}

// Shapes across the three catalogues, smooth, on a small grid: each base
// outline, each slope profile and each window profile once.
inline std::vector<std::pair<std::string, CDomeShape>> CatalogueShapes(std::uint32_t meridian, std::uint32_t parallel) {
    std::vector<std::pair<std::string, CDomeShape>> shapes;
    auto add = [&](const std::string& name, int base, int slope, int window) {
        CDomeShape shape = FaceOnly(5, meridian, parallel, true);
        shape.m_BaseIndex = base;
        shape.m_SlopeIndex = slope;
        shape.m_WindowIndex = window;
        shape.m_Height = 0.3;
        shape.m_Twist = 30;
        shape.SelectFunctions();
        shapes.emplace_back(name, shape);
    };
    const CDomeShape defaults;
    for (int k = 0; k < static_cast<int>(kBaseOutlines.size()); ++k)
        add(std::string("base ") + kBaseOutlines[k].label, k, defaults.m_SlopeIndex, defaults.m_WindowIndex);
    for (int k = 0; k < static_cast<int>(kSlopeProfiles.size()); ++k)
        add(std::string("slope ") + kSlopeProfiles[k].label, defaults.m_BaseIndex, k, defaults.m_WindowIndex);
    for (int k = 0; k < static_cast<int>(kWindowProfiles.size()); ++k)
        add(std::string("window ") + kWindowProfiles[k].label, defaults.m_BaseIndex, defaults.m_SlopeIndex, k);
    return shapes;
}

inline Point3 Sub(const Point3& a, const Point3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Point3 CrossOf(const Point3& a, const Point3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline double DotOf(const Point3& a, const Point3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline double Norm(const Point3& a) { return std::sqrt(DotOf(a, a)); }

// Slope radii with a known flaw at v = 0.5 exactly (row 2 of a 4-row grid):
// no value there; a waist that closes to one point; a waist so narrow that
// its points are one point at six decimals but not exactly.
inline double RadiusUndefinedAtHalf(double v) { return v == 0.5 ? std::nan("") : 1.0; }
inline double RadiusPinchedAtHalf(double v) { return std::fabs(v - 0.5) * 2; }
inline double RadiusNarrowAtHalf(double v) { return std::fabs(v - 0.5) * 2 + 1e-9; }

// A grid node as a file holds it, in dome space.
struct FileNode {
    Point3 position;
    Point3 normal;
};
// The file's node (column, row), if it has one.
using FileNodes = std::function<std::optional<FileNode>(std::uint32_t column, std::uint32_t row)>;

// The seam's nodes in a file, column 0 and, where the file has it, its
// copy at column `columns`, against the nodes one side over turned back by
// one side: the same points to `apart`, normals within `degrees`. The top
// row, one point, has one normal, its fan's.
inline void ExpectSeamNormalsOfOneSideOver(const CDomeShape& shape, const FileNodes& at, double apart, double degrees) {
    const std::uint32_t columns = shape.m_Meridian * shape.m_Sides, side = shape.m_Meridian;
    const double turn = -(kTwoPi / columns) * side;
    std::size_t compared = 0;
    for (const std::uint32_t seam : {0u, columns})
        for (std::uint32_t j = 1; j <= shape.m_Parallel; ++j) {
            const std::optional<FileNode> here = at(seam, j);
            const std::optional<FileNode> over = at(side, j);
            if (!here) continue;
            ASSERT_TRUE(over) << "column " << side << ", row " << j;
            ASSERT_LT(Norm(Sub(TurnedAboutAxis(over->position, turn), here->position)), apart)
                << "column " << seam << ", row " << j;
            EXPECT_LT(AngleDegrees(TurnedAboutAxis(over->normal, turn), here->normal), degrees)
                << "column " << seam << ", row " << j;
            ++compared;
        }
    EXPECT_GE(compared, shape.m_Parallel);
}

}  // namespace cupolith
