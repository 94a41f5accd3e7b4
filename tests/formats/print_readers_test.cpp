// The print formats in the real readers: Debian's admesh finds nothing to
// mend in the STL files, and lib3mf reads the 3MF package back with the
// counts and the closed solid the STL file has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <string>

#include "Model/COM/NMR_DLLInterfaces.h"
#include "formats/dome_writer.h"
#include "formats/print_writer.h"
#include "geometry/dome_shape.h"
#include "params/dome_file.h"
#include "tests/support/child_process.h"
#include "tests/support/include_test_support.h"
#include "tests/support/solid_check.h"

using namespace cupolith;

namespace {

struct Shape {
    const char* what;
    int base;
    int slope;
    int window;
    double parameter;
    double twist;
    bool smooth;
    bool wire;
};

// The default dome and a handful of the catalogue: pointed, twisted,
// straight-sided, jumping windows, cusps.
const Shape kShapes[] = {
    {"the default dome", 4, 0, 6, 1, 0, false, true}, {"an onion with hat windows", 8, 6, 4, 0.1, 0, true, false},
    {"a twisted star", 7, 7, 6, 1, 45, false, true},  {"a polygon with saw windows", 5, 1, 1, 1, 0, false, true},
    {"a lotus", 10, 15, 2, 1, 0, true, false},        {"an epicycloid's cusps", 0, 0, 6, 1, 0, false, false},
};

CDomeShape Make(const Shape& s) {
    CDomeShape shape;
    shape.m_BaseIndex = s.base;
    shape.m_SlopeIndex = s.slope;
    shape.m_WindowIndex = s.window;
    shape.m_Parameter = s.parameter;
    shape.m_Twist = s.twist;
    shape.m_Smooth = s.smooth ? 1 : 0;
    shape.m_Wire = s.wire ? 1 : 0;
    shape.SelectFunctions();
    return shape;
}

PrintReport Write(CDomeShape& shape, const TempFolder& folder, FaceFormat format) {
    WriteOptions options;
    options.folder = folder.path();
    return WriteDome(shape, "", options, format);
}

// admesh's statistics by their label, each with its one number or its two
// (original, final): "Degenerate facets : 0", "Number of facets : 16000
// 16000".
std::map<std::string, std::vector<double>> AdmeshReport(const std::filesystem::path& stl) {
    const std::string text = RunCommand("admesh " + ShellQuoted(stl) + " 2>&1").out;
    std::map<std::string, std::vector<double>> values;
    const std::regex entry(R"(([A-Z][A-Za-z ]*[a-z])[ \t]*:[ \t]*(-?[0-9.]+)(?:[ \t]+(-?[0-9.]+))?)");
    for (std::sregex_iterator m(text.begin(), text.end(), entry), end; m != end; ++m) {
        std::vector<double>& numbers = values[(*m)[1]];
        numbers.push_back(std::stod((*m)[2]));
        if ((*m)[3].matched) numbers.push_back(std::stod((*m)[3]));
    }
    return values;
}

// A 3MF mesh object as lib3mf reads it.
struct ReadObject {
    DWORD id = 0;
    std::string name;
    std::vector<StlTriangle> triangles;
    std::vector<CornerIndices> indices;
    std::vector<StlPoint> places;
    std::uint32_t vertices = 0;
    bool manifoldAndOriented = false;
};

// An object made of others: their ids, and whether each part is placed
// as it is.
struct ReadAssembly {
    DWORD id = 0;
    std::string name;
    std::vector<DWORD> parts;
    bool moved = false;
};

struct Read3mf {
    DWORD unit = 0;
    std::vector<ReadObject> objects;
    std::vector<ReadAssembly> assemblies;
    std::vector<DWORD> items;  // the objects the build places
    std::size_t buildItems = 0;
    DWORD warnings = 0;
};

std::vector<ReadAssembly> ReadAssemblies(NMR::PLib3MFModel* model) {
    using namespace NMR;
    std::vector<ReadAssembly> assemblies;
    PLib3MFModelResourceIterator* objects = nullptr;
    lib3mf_model_getcomponentsobjects(model, &objects);
    BOOL more = false;
    while (lib3mf_resourceiterator_movenext(objects, &more) == LIB3MF_OK && more) {
        PLib3MFModelResource* object = nullptr;
        lib3mf_resourceiterator_getcurrent(objects, &object);
        ReadAssembly assembly;
        lib3mf_resource_getresourceid(object, &assembly.id);
        char name[256] = {};
        ULONG needed = 0;
        lib3mf_object_getnameutf8(object, name, sizeof name, &needed);
        assembly.name = name;
        DWORD count = 0;
        lib3mf_componentsobject_getcomponentcount(object, &count);
        for (DWORD k = 0; k < count; ++k) {
            PLib3MFModelComponent* component = nullptr;
            lib3mf_componentsobject_getcomponent(object, k, &component);
            DWORD part = 0;
            lib3mf_component_getobjectresourceid(component, &part);
            assembly.parts.push_back(part);
            BOOL moved = false;
            lib3mf_component_hastransform(component, &moved);
            assembly.moved = assembly.moved || moved;
            lib3mf_release(component);
        }
        assemblies.push_back(assembly);
        lib3mf_release(object);
    }
    lib3mf_release(objects);
    return assemblies;
}

Read3mf Read3mfFile(const std::filesystem::path& path) {
    using namespace NMR;
    Read3mf result;
    PLib3MFModel* model = nullptr;
    EXPECT_EQ(lib3mf_createmodel(&model), LIB3MF_OK);
    PLib3MFModelReader* reader = nullptr;
    EXPECT_EQ(lib3mf_model_queryreader(model, "3mf", &reader), LIB3MF_OK);
    EXPECT_EQ(lib3mf_reader_readfromfileutf8(reader, path.c_str()), LIB3MF_OK);
    lib3mf_reader_getwarningcount(reader, &result.warnings);
    lib3mf_model_getunit(model, &result.unit);
    PLib3MFModelResourceIterator* meshes = nullptr;
    lib3mf_model_getmeshobjects(model, &meshes);
    BOOL more = false;
    while (lib3mf_resourceiterator_movenext(meshes, &more) == LIB3MF_OK && more) {
        PLib3MFModelResource* mesh = nullptr;
        lib3mf_resourceiterator_getcurrent(meshes, &mesh);
        ReadObject object;
        lib3mf_resource_getresourceid(mesh, &object.id);
        char name[256] = {};
        ULONG needed = 0;
        lib3mf_object_getnameutf8(mesh, name, sizeof name, &needed);
        object.name = name;
        DWORD vertexCount = 0, triangleCount = 0;
        lib3mf_meshobject_getvertexcount(mesh, &vertexCount);
        lib3mf_meshobject_gettrianglecount(mesh, &triangleCount);
        object.vertices = vertexCount;
        std::vector<MODELMESHVERTEX> vertices(vertexCount);
        std::vector<MODELMESHTRIANGLE> triangles(triangleCount);
        if (vertexCount > 0) lib3mf_meshobject_getvertices(mesh, vertices.data(), vertexCount, nullptr);
        if (triangleCount > 0) lib3mf_meshobject_gettriangleindices(mesh, triangles.data(), triangleCount, nullptr);
        for (const MODELMESHVERTEX& v : vertices)
            object.places.push_back({v.m_fPosition[0], v.m_fPosition[1], v.m_fPosition[2]});
        for (const MODELMESHTRIANGLE& t : triangles) {
            object.indices.push_back({t.m_nIndices[0], t.m_nIndices[1], t.m_nIndices[2]});
            StlTriangle corners;
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c) corners[k][c] = vertices[t.m_nIndices[k]].m_fPosition[c];
            object.triangles.push_back(corners);
        }
        BOOL closed = false;
        lib3mf_meshobject_ismanifoldandoriented(mesh, &closed);
        object.manifoldAndOriented = closed;
        result.objects.push_back(object);
        lib3mf_release(mesh);
    }
    lib3mf_release(meshes);
    PLib3MFModelBuildItemIterator* items = nullptr;
    lib3mf_model_getbuilditems(model, &items);
    while (lib3mf_builditemiterator_movenext(items, &more) == LIB3MF_OK && more) {
        ++result.buildItems;
        PLib3MFModelBuildItem* item = nullptr;
        lib3mf_builditemiterator_getcurrent(items, &item);
        DWORD object = 0;
        lib3mf_builditem_getobjectresourceid(item, &object);
        result.items.push_back(object);
        lib3mf_release(item);
    }
    lib3mf_release(items);
    result.assemblies = ReadAssemblies(model);
    lib3mf_release(reader);
    lib3mf_release(model);
    return result;
}

}  // namespace

// Nothing for admesh to mend in the file of `shape`.
void ExpectAdmeshContent(CDomeShape& shape) {
    TempFolder folder;
    const PrintReport report = Write(shape, folder, FaceFormat::Stl);
    const auto values = AdmeshReport(report.path);
    ASSERT_EQ(values.count("Number of facets"), 1u) << "admesh did not run or said something else";
    const double facets = static_cast<double>(report.elements);
    EXPECT_EQ(values.at("Number of facets"), (std::vector<double>{facets, facets}));
    EXPECT_EQ(values.at("Total disconnected facets"), (std::vector<double>{0, 0}));
    for (const char* label : {"Degenerate facets", "Edges fixed", "Facets removed", "Facets added", "Facets reversed",
                              "Backwards edges", "Normals fixed"})
        EXPECT_EQ(values.at(label), std::vector<double>{0}) << label;
    ASSERT_EQ(values.at("Volume").size(), 1u);
    EXPECT_GT(values.at("Volume")[0], 0);
}

TEST(PrintReaders, AdmeshFindsNothingToMend) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.what);
        CDomeShape shape = Make(s);
        ExpectAdmeshContent(shape);
    }
}

// Every dome of the gallery, as its parameter file has it.
TEST(PrintReaders, AdmeshFindsNothingToMendInTheGallery) {
    std::size_t domes = 0;
    for (const auto& entry : std::filesystem::directory_iterator(CUPOLITH_PRESETS_SOURCE)) {
        if (entry.path().extension() != ".DOM") continue;
        SCOPED_TRACE(entry.path().filename().string());
        CDomeShape shape;
        LoadDomeFile(entry.path(), shape);
        shape.SelectFunctions();
        ExpectAdmeshContent(shape);
        ++domes;
    }
    EXPECT_GE(domes, 10u);
}

TEST(PrintReaders, Lib3mfReadsTheSameCountsAndAClosedSolid) {
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(s.what);
        TempFolder folder;
        CDomeShape shape = Make(s);
        SetGrid(shape, 5, 3, 1, 8, 1);  // 30 x 16: lib3mf is slow in the checked build
        const PrintReport stl = Write(shape, folder, FaceFormat::Stl);
        const StlFile stlFile = ReadStl(stl.path);
        const PrintReport package = Write(shape, folder, FaceFormat::ThreeMf);
        EXPECT_EQ(package.path.filename(), "Dome.3mf");
        EXPECT_EQ(package.elements, stl.elements);
        EXPECT_EQ(package.folded, stl.folded);
        const Read3mf read = Read3mfFile(package.path);
        EXPECT_EQ(read.unit, static_cast<DWORD>(NMR::MODELUNIT_MILLIMETER));
        EXPECT_EQ(read.warnings, 0u);
        // One body to print: one mesh, the solid's and the lattice's
        // triangles together as in the STL file, its one build item.
        ASSERT_EQ(read.objects.size(), 1u);
        EXPECT_TRUE(read.assemblies.empty());
        EXPECT_EQ(read.items, std::vector<DWORD>{read.objects[0].id});
        const ReadObject& solid = read.objects[0];
        EXPECT_EQ(solid.name, s.wire ? "Dome" : "Dome_Face");
        EXPECT_TRUE(solid.manifoldAndOriented);
        const ClosedCheck check = CheckClosedIndexed(solid.indices, solid.places);
        EXPECT_TRUE(check.Closed());
        EXPECT_GT(check.volume, 0);
        // The same triangles as the STL file's, corner for corner (the
        // package holds the same floats, each in its shortest exact text).
        std::size_t triangles = 0;
        for (const ReadObject& object : read.objects) triangles += object.triangles.size();
        ASSERT_EQ(triangles, stlFile.triangles.size());
        double apart = 0;
        std::size_t t = 0;
        for (const ReadObject& object : read.objects)
            for (const StlTriangle& tri : object.triangles) {
                for (int k = 0; k < 3; ++k)
                    for (int c = 0; c < 3; ++c)
                        apart = std::max(apart, static_cast<double>(std::fabs(tri[k][c] - stlFile.triangles[t][k][c])));
                ++t;
            }
        EXPECT_LT(apart, 1e-4);
        if (s.wire) {
            // The lattice's part: twelve vertices for each twenty triangles
            // past the solid's.
            shape.m_Wire = 0;
            const ReadObject face = Read3mfFile(Write(shape, folder, FaceFormat::ThreeMf).path).objects.at(0);
            EXPECT_EQ(solid.vertices - face.vertices, (solid.triangles.size() - face.triangles.size()) / 20 * 12);
        }
    }
}

namespace {

// Domes whose nodes, at the print's scale, pass what a format's numbers
// hold: a float's range in the STL file, lib3mf's 10^9 mm in the 3MF (the
// third passes only the 3MF's).
struct LargeDome {
    const char* what;
    int base;
    double parameter;
    bool wire;
    bool pastFloats;
};

const LargeDome kLargeDomes[] = {
    {"a polygon of parameter 1e20", 6, 1e20, false, true},
    {"a polygon of parameter 1e20, its lattice", 6, 1e20, true, true},
    {"a base of parameter -1", 5, -1, false, false},
};

CDomeShape Make(const LargeDome& d) {
    CDomeShape shape;
    shape.m_BaseIndex = d.base;
    shape.m_Parameter = d.parameter;
    shape.m_Wire = d.wire ? 1 : 0;
    shape.SelectFunctions();
    return shape;
}

}  // namespace

// Read as a slicer reads it: every number of every facet finite, the
// count stated that of the facets there, those left out counted.
TEST(PrintReaders, StlLeavesOutNodesPastAFloat) {
    for (const LargeDome& d : kLargeDomes) {
        SCOPED_TRACE(d.what);
        TempFolder folder;
        CDomeShape shape = Make(d);
        const PrintReport report = Write(shape, folder, FaceFormat::Stl);
        const StlFile file = ReadStl(report.path);
        EXPECT_EQ(file.stated, report.elements);
        std::size_t infinite = 0;
        for (std::size_t t = 0; t < file.triangles.size(); ++t)
            for (const StlPoint& p :
                 {file.normals[t], file.triangles[t][0], file.triangles[t][1], file.triangles[t][2]})
                for (float c : p) infinite += std::isfinite(c) ? 0 : 1;
        EXPECT_EQ(infinite, 0u) << "of " << 12 * file.triangles.size() << " floats";
        EXPECT_EQ(report.leftOut > 0, d.pastFloats);
        EXPECT_GT(report.elements, 0u);
    }
}

// lib3mf reads the package (it refuses one with a vertex past 10^9 mm):
// the nodes past that are left out and counted, and the triangles the
// package holds are those the report counts.
TEST(PrintReaders, ThreeMfLeavesOutNodesPastItsReadersLimit) {
    for (const LargeDome& d : kLargeDomes) {
        SCOPED_TRACE(d.what);
        TempFolder folder;
        CDomeShape shape = Make(d);
        const PrintReport report = Write(shape, folder, FaceFormat::ThreeMf);
        EXPECT_GT(report.leftOut, 0u);
        const Read3mf read = Read3mfFile(report.path);
        EXPECT_EQ(read.warnings, 0u);
        std::size_t triangles = 0, past = 0;
        for (const ReadObject& object : read.objects) {
            triangles += object.triangles.size();
            for (const StlPoint& p : object.places)
                for (float c : p) past += std::isfinite(c) && std::fabs(c) <= 1e9f ? 0 : 1;
        }
        EXPECT_EQ(triangles, report.elements);
        EXPECT_EQ(past, 0u);
    }
}

namespace {

// The lowest and the highest z of the corners, as a slicer measures them.
std::pair<float, float> HeightsOf(const std::vector<StlTriangle>& triangles) {
    float low = INFINITY, high = -INFINITY;
    for (const StlTriangle& tri : triangles)
        for (const StlPoint& p : tri) {
            low = std::min(low, p[2]);
            high = std::max(high, p[2]);
        }
    return {low, high};
}

CDomeShape Preset(const char* name) {
    CDomeShape shape;
    LoadDomeFile(std::filesystem::path(CUPOLITH_PRESETS_SOURCE) / (std::string(name) + ".DOM"), shape);
    shape.SelectFunctions();
    return shape;
}

}  // namespace

// The inner skin, the rim band and the joints reach below the nodes and
// past them: the print spans the height asked for from its lowest corner,
// which is on z = 0 (a slicer that does not drop a part to the bed cuts
// off whatever lies below).
TEST(PrintReaders, ThePrintSpansTheHeightAskedForFromZero) {
    for (const char* name : {"Thai", "Chinese", "Mongol", "TwistedTower", "Basil", "Moscow", "Onion", "Lattice"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        CDomeShape shape = Preset(name);
        shape.m_SizeMm = 100;
        const auto [low, high] = HeightsOf(ReadStl(Write(shape, folder, FaceFormat::Stl).path).triangles);
        EXPECT_EQ(low, 0.0f);
        EXPECT_FLOAT_EQ(high, 100.0f);
    }
    // Both meshes, in both formats: the joints reach lowest.
    TempFolder folder;
    CDomeShape shape = Make(kShapes[0]);
    SetGrid(shape, 5, 3, 1, 8, 1);
    shape.m_SizeMm = 57;
    const auto [low, high] = HeightsOf(ReadStl(Write(shape, folder, FaceFormat::Stl).path).triangles);
    EXPECT_EQ(low, 0.0f);
    EXPECT_FLOAT_EQ(high, 57.0f);
    const Read3mf read = Read3mfFile(Write(shape, folder, FaceFormat::ThreeMf).path);
    std::vector<StlTriangle> all;
    for (const ReadObject& object : read.objects)
        all.insert(all.end(), object.triangles.begin(), object.triangles.end());
    const auto [low3mf, high3mf] = HeightsOf(all);
    EXPECT_EQ(low3mf, 0.0f);
    EXPECT_FLOAT_EQ(high3mf, 57.0f);
}

namespace {

// Edges that join more than two triangles once corners are merged by
// position, as STL readers merge them.
std::size_t EdgesOfMoreThanTwoFaces(const std::vector<StlTriangle>& triangles) {
    std::map<std::pair<StlPoint, StlPoint>, int> faces;
    for (const StlTriangle& tri : triangles)
        for (int k = 0; k < 3; ++k) {
            StlPoint a = tri[k], b = tri[(k + 1) % 3];
            for (StlPoint* p : {&a, &b})
                for (float& c : *p) c += 0.0f;  // -0 and 0 as one
            ++faces[std::minmax(a, b)];
        }
    return static_cast<std::size_t>(
        std::count_if(faces.begin(), faces.end(), [](const auto& edge) { return edge.second > 2; }));
}

bool Mentions(const std::vector<std::string>& warnings, const std::string& words) {
    return std::any_of(warnings.begin(), warnings.end(),
                       [&](const std::string& w) { return w.find(words) != std::string::npos; });
}

}  // namespace

// Each warning says where its trouble lies, and offers a cure only where
// one works.
TEST(PrintReaders, WarningsNameWhereTheTroubleIs) {
    struct Case {
        const char* preset;
        bool apexFolds;
        bool curableFolds;
        bool surfaceMeets;
        bool onPoints;
    };
    const Case cases[] = {
        {"Onion", true, false, false, false},       {"Basil", true, true, false, true},
        {"Moscow", true, true, false, true},        {"Maltese", true, false, true, false},
        {"Hemisphere", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.preset);
        TempFolder folder;
        CDomeShape shape = Preset(c.preset);
        const PrintReport report = Write(shape, folder, FaceFormat::Stl);
        const std::vector<std::string> warnings = PrintWarnings(report, shape.m_Thickness);
        EXPECT_EQ(Mentions(warnings, "near the apex, whose pointed top no thinner wall and no finer grid smooths"),
                  c.apexFolds);
        EXPECT_EQ(Mentions(warnings, "only there may a thinner wall or a finer grid help"), c.curableFolds);
        EXPECT_EQ(Mentions(warnings, "the surface itself touches or crosses itself"), c.surfaceMeets);
        EXPECT_EQ(Mentions(warnings, "the print touches the bed at points only"), c.onPoints);
        // The solid alone, whose count the report gives (the lattice's
        // shells overlap by design).
        shape.m_Wire = 0;
        const PrintReport solid = Write(shape, folder, FaceFormat::Stl);
        EXPECT_EQ(solid.sharedEdges, EdgesOfMoreThanTwoFaces(ReadStl(solid.path).triangles));
    }
}
