// The print formats in the real readers: Debian's admesh finds nothing to
// mend in the STL files, and lib3mf reads the 3MF package back with the
// counts and the closed solid the STL file has.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <regex>
#include <set>
#include <string>

#include "Model/COM/NMR_DLLInterfaces.h"
#include "formats/dome_writer.h"
#include "formats/print_writer.h"
#include "geometry/dome_shape.h"
#include "io/memory_sink.h"
#include "mesh/grid_plan.h"
#include "mesh/print_job.h"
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
        bool jumpFolds;
        bool cuspFolds;
    };
    const Case cases[] = {
        {"Onion", true, false, false, false, false, false},       {"Basil", true, true, false, true, false, false},
        {"Moscow", true, true, false, true, false, true},         {"Maltese", true, false, true, false, false, false},
        {"Hemisphere", false, false, false, false, false, false}, {"Templar", true, false, false, false, true, true},
        {"Lotus", true, false, false, false, false, true},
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
        EXPECT_EQ(Mentions(warnings, "at a jump of the window profile or the base outline"), c.jumpFolds);
        EXPECT_EQ(Mentions(warnings, "at a cusp, a crease of the surface"), c.cuspFolds);
        EXPECT_EQ(Mentions(warnings, "the surface itself touches or crosses itself"), c.surfaceMeets);
        EXPECT_EQ(Mentions(warnings, "the print touches the bed at points only"), c.onPoints);
        // The solid alone, whose count the report gives (the lattice's
        // shells overlap by design).
        shape.m_Wire = 0;
        const PrintReport solid = Write(shape, folder, FaceFormat::Stl);
        EXPECT_EQ(solid.sharedEdges, EdgesOfMoreThanTwoFaces(ReadStl(solid.path).triangles));
    }
}

// The fold warning gives each cause its own count, in one order, and the
// cure to the folds of the curvature alone.
TEST(PrintReaders, FoldWarningCountsEachCauseApart) {
    struct Case {
        FoldCounts by;
        std::string text;
    };
    const char* const apex =
        " near the apex, whose pointed top no thinner wall and no finer grid smooths: slicers may find empty layers "
        "near the tip";
    const char* const jump =
        " at a jump of the window profile or the base outline, a step of the surface that no thinner wall and no "
        "finer grid smooths";
    const char* const cusp = " at a cusp, a crease of the surface that no thinner wall and no finer grid smooths";
    const char* const curvature =
        " where the surface curves more tightly than the wall is thick: only there may a thinner wall or a finer "
        "grid help";
    const std::string start = "the wall 0.25 thick folds over itself at ";
    const std::string end = "; the solid is closed, but its wall crosses itself";
    const std::string s = "; ";
    const Case cases[] = {
        {{3, 0, 0, 0}, "3 of 100 inner faces: 3" + std::string(apex)},
        {{0, 2, 0, 0}, "2 of 100 inner faces: 2" + std::string(jump)},
        {{0, 0, 5, 0}, "5 of 100 inner faces: 5" + std::string(cusp)},
        {{0, 0, 0, 7}, "7 of 100 inner faces: 7" + std::string(curvature)},
        {{3, 2, 5, 7},
         std::string("17 of 100 inner faces: 3") + apex + s + "2" + jump + s + "5" + cusp + s + "7" + curvature},
        {{1, 0, 4, 0}, std::string("5 of 100 inner faces: 1") + apex + s + "4" + cusp},
    };
    for (const Case& c : cases) {
        PrintReport report;
        report.innerFaces = 100;
        report.foldedBy = c.by;
        report.folded = c.by.Total();
        const std::string expected = start + c.text;
        EXPECT_EQ(FoldWarning(report, 0.25), expected + end);
        EXPECT_EQ(FoldWarning(report, 0.25).find("may a thinner wall") != std::string::npos, c.by.curvature > 0);
    }
}

namespace {

using Flat = std::array<double, 2>;

// The floor of a print that stands on a foot, read from its triangles: the
// triangles whose corners all lie on z = 0, and the loops round their edge.
struct FootFloor {
    std::size_t triangles = 0;
    std::size_t facingDown = 0;
    std::vector<std::vector<Flat>> loops;  // each in its order round the floor's edge
    std::size_t cornersOffTheEdge = 0;     // floor corners not on exactly two edge lines
    std::size_t outer = 0;                 // the loop that holds the other
    // The outer loop's corners that a floor edge joins to a corner of the
    // inner loop `width` toward the axis.
    std::size_t rungs = 0;
};

double Area(const std::vector<Flat>& loop) {
    double twice = 0;
    for (std::size_t i = 0; i < loop.size(); ++i) {
        const Flat& a = loop[i];
        const Flat& b = loop[(i + 1) % loop.size()];
        twice += a[0] * b[1] - a[1] * b[0];
    }
    return std::fabs(twice) / 2;
}

FootFloor FloorOf(const std::vector<StlTriangle>& triangles, double width = 0) {
    FootFloor floor;
    std::map<std::pair<StlPoint, StlPoint>, int> uses;  // undirected, the smaller corner first
    for (const StlTriangle& t : triangles) {
        if (t[0][2] != 0 || t[1][2] != 0 || t[2][2] != 0) continue;
        ++floor.triangles;
        const double turn = (double{t[1][0]} - t[0][0]) * (double{t[2][1]} - t[0][1]) -
                            (double{t[1][1]} - t[0][1]) * (double{t[2][0]} - t[0][0]);
        if (turn < 0) ++floor.facingDown;
        for (int k = 0; k < 3; ++k) ++uses[std::minmax(t[k], t[(k + 1) % 3])];
    }
    std::map<StlPoint, std::vector<StlPoint>> around;
    for (const auto& [edge, count] : uses)
        if (count == 1) {
            around[edge.first].push_back(edge.second);
            around[edge.second].push_back(edge.first);
        }
    std::map<StlPoint, int> loopOf;
    for (const auto& [corner, next] : around) {
        if (next.size() != 2) ++floor.cornersOffTheEdge;
        if (loopOf.count(corner) || next.size() != 2) continue;
        const int loop = static_cast<int>(floor.loops.size());
        floor.loops.emplace_back();
        StlPoint previous = corner, at = corner;
        do {
            loopOf[at] = loop;
            floor.loops.back().push_back({at[0], at[1]});
            const std::vector<StlPoint>& two = around[at];
            const StlPoint step = two[0] != previous || at == corner ? two[0] : two[1];
            previous = at;
            at = step;
        } while (at != corner && !loopOf.count(at) && around[at].size() == 2);
    }
    if (floor.loops.size() != 2) return floor;
    floor.outer = Area(floor.loops[0]) > Area(floor.loops[1]) ? 0 : 1;
    const auto radius = [](const StlPoint& p) { return std::hypot(double{p[0]}, double{p[1]}); };
    std::set<StlPoint> joined;
    for (const auto& [edge, count] : uses) {
        const auto a = loopOf.find(edge.first), b = loopOf.find(edge.second);
        if (a == loopOf.end() || b == loopOf.end() || a->second == b->second) continue;
        const bool firstOut = a->second == static_cast<int>(floor.outer);
        const StlPoint& out = firstOut ? edge.first : edge.second;
        const StlPoint& in = firstOut ? edge.second : edge.first;
        const double length = std::hypot(double{out[0]} - in[0], double{out[1]} - in[1]);
        if (std::fabs(length - width) <= 1e-3 * width && std::fabs(radius(out) - radius(in) - width) <= 1e-3 * width)
            joined.insert(out);
    }
    floor.rungs = joined.size();
    return floor;
}

// Whether two edges of a loop that share no corner cross.
bool LoopCrossesItself(const std::vector<Flat>& loop) {
    const auto side = [](const Flat& a, const Flat& b, const Flat& c) {
        return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
    };
    const std::size_t n = loop.size();
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1) continue;
            const Flat &a = loop[i], &b = loop[(i + 1) % n], &c = loop[j], &d = loop[(j + 1) % n];
            if (side(a, b, c) * side(a, b, d) < 0 && side(c, d, a) * side(c, d, b) < 0) return true;
        }
    return false;
}

struct FootShape {
    const char* what;
    const char* preset;  // or the default dome, changed as below
    int window;
    double twist;
};

// The default dome, the gallery's domes that stand on points and one that
// stands on its rim, a window profile with jumps, a twisted dome.
const FootShape kFootShapes[] = {
    {"the default dome", nullptr, 6, 0},
    {"Moscow", "Moscow", 0, 0},
    {"Basil", "Basil", 0, 0},
    {"Onion", "Onion", 0, 0},
    {"Etage windows", nullptr, 9, 0},
    {"a twisted dome", nullptr, 6, 30},
};

CDomeShape Make(const FootShape& s) {
    CDomeShape shape;
    if (s.preset) {
        LoadDomeFile(std::filesystem::path(CUPOLITH_PRESETS_SOURCE) / (std::string(s.preset) + ".DOM"), shape);
    } else {
        shape.m_WindowIndex = s.window;
        shape.m_Twist = s.twist;
    }
    shape.m_Wire = 0;
    shape.m_Foot = 1;
    shape.m_Thickness = 0.03;
    shape.m_SizeMm = 80;
    shape.SelectFunctions();
    return shape;
}

double ScaleOf(const CDomeShape& shape) {
    PrintJob job(shape, PlanGrids(shape), PrintSettings{shape.m_Thickness, shape.m_SizeMm, true});
    MemorySink scratch;
    OrderedSink sink(scratch, {}, 0);
    job.Count(sink);
    return job.space().scale;
}

}  // namespace

// With the foot the solid stays closed, spans the height asked for from
// z = 0, and stands there on a flat ring as wide as the wall: two loops,
// neither crossing itself, facing down; nothing says it stands on points.
TEST(PrintReaders, TheFootStandsTheSolidOnARingAsWideAsTheWall) {
    for (const FootShape& s : kFootShapes) {
        SCOPED_TRACE(s.what);
        TempFolder folder;
        CDomeShape shape = Make(s);
        const PrintReport report = Write(shape, folder, FaceFormat::Stl);
        const StlFile file = ReadStl(report.path);
        const ClosedCheck check = CheckClosed(file.triangles);
        EXPECT_TRUE(check.Closed()) << check.badEdges << " edges not once each way, " << check.degenerate
                                    << " degenerate";
        EXPECT_GT(check.volume, 0);
        const auto [low, high] = HeightsOf(file.triangles);
        EXPECT_EQ(low, 0.0f);
        EXPECT_FLOAT_EQ(high, 80.0f);
        const double wall = shape.m_Thickness * ScaleOf(shape);
        const FootFloor floor = FloorOf(file.triangles, wall);
        EXPECT_GT(floor.triangles, 0u);
        EXPECT_EQ(floor.facingDown, floor.triangles);
        EXPECT_EQ(floor.cornersOffTheEdge, 0u);
        ASSERT_EQ(floor.loops.size(), 2u);
        for (const std::vector<Flat>& loop : floor.loops) EXPECT_FALSE(LoopCrossesItself(loop));
        // Each corner of its outer edge a wall's thickness from the inner
        // one, toward the axis.
        EXPECT_GT(floor.loops[floor.outer].size(), 8u);
        EXPECT_EQ(floor.rungs, floor.loops[floor.outer].size());
        EXPECT_GT(report.edgesOnTheBed, 0u);
        EXPECT_FALSE(Mentions(PrintWarnings(report, shape.m_Thickness), "the print touches the bed at points only"));
    }
}

// Without the foot the domes that stand on points are told to turn it on.
TEST(PrintReaders, ThePointsWarningOffersTheFoot) {
    for (const char* name : {"Moscow", "Basil"}) {
        SCOPED_TRACE(name);
        TempFolder folder;
        CDomeShape shape = Preset(name);
        const PrintReport report = Write(shape, folder, FaceFormat::Stl);
        EXPECT_TRUE(Mentions(PrintWarnings(report, shape.m_Thickness),
                             "the print touches the bed at points only, not along an edge: slicers find nothing to "
                             "lay in the first layer; turn on Foot (--foot) to stand it on a ring, or give it a brim "
                             "or a raft in the slicer"));
    }
}

// The package holds the same one closed mesh as the STL file, foot and all.
TEST(PrintReaders, Lib3mfReadsTheFootAsTheStlHasIt) {
    for (const FootShape& s : {kFootShapes[1], kFootShapes[4]}) {
        SCOPED_TRACE(s.what);
        TempFolder folder;
        CDomeShape shape = Make(s);
        SetGrid(shape, shape.m_Sides, 3, 1, 8, 1);  // lib3mf is slow in the checked build
        const StlFile stl = ReadStl(Write(shape, folder, FaceFormat::Stl).path);
        const Read3mf read = Read3mfFile(Write(shape, folder, FaceFormat::ThreeMf).path);
        EXPECT_EQ(read.warnings, 0u);
        ASSERT_EQ(read.objects.size(), 1u);
        const ReadObject& mesh = read.objects[0];
        EXPECT_TRUE(mesh.manifoldAndOriented);
        EXPECT_TRUE(CheckClosedIndexed(mesh.indices, mesh.places).Closed());
        ASSERT_EQ(mesh.triangles.size(), stl.triangles.size());
        double apart = 0;
        for (std::size_t t = 0; t < stl.triangles.size(); ++t)
            for (int k = 0; k < 3; ++k)
                for (int c = 0; c < 3; ++c)
                    apart = std::max(apart,
                                     static_cast<double>(std::fabs(mesh.triangles[t][k][c] - stl.triangles[t][k][c])));
        EXPECT_LT(apart, 1e-4);
        EXPECT_EQ(FloorOf(mesh.triangles).loops.size(), 2u);
    }
}

// admesh finds nothing to mend with the foot either.
TEST(PrintReaders, AdmeshFindsNothingToMendInTheFoot) {
    for (const FootShape& s : kFootShapes) {
        SCOPED_TRACE(s.what);
        CDomeShape shape = Make(s);
        ExpectAdmeshContent(shape);
    }
}
