// The real client of the mesh2: POV-Ray 3.7 parses and renders it for every
// shape of the catalogues, flat and smooth, without a parse error or a
// warning of its own; an image goes on it through its texture coordinates;
// and it draws the same picture as the union of triangles.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <sstream>

#include "format_test_support.h"
#include "geometry/catalogue.h"
#include "tests/support/child_process.h"

using namespace cupolith;

namespace {

struct RenderCase {
    std::string name;
    void (*setUp)(CDomeShape&) = nullptr;
    int index = 0;  // catalogue entry for the catalogue cases
    Catalogue catalogue = Catalogue::Base;
    bool catalogueCase = false;
    bool smooth = false;
    bool wire = false;
    std::string objects;   // what the scene draws; the face mesh by default
    std::string declared;  // declarations before the #include
    bool mayWarn = false;  // nothing to draw: POV-Ray notes the empty union
};

void SmallGrid(CDomeShape& shape) { SetGrid(shape, 5, 3, 1, 3, 1); }  // 30 x 6 cells

std::vector<RenderCase> AllCases() {
    std::vector<RenderCase> cases;
    for (Catalogue catalogue : {Catalogue::Base, Catalogue::Slope, Catalogue::Window}) {
        for (int i = 0; i < CatalogueSize(catalogue); ++i) {
            for (bool smooth : {false, true}) {
                RenderCase c;
                c.name = std::string(CatalogueName(catalogue)) + std::to_string(i) + (smooth ? "_smooth" : "_flat");
                c.catalogue = catalogue;
                c.index = i;
                c.catalogueCase = true;
                c.smooth = smooth;
                cases.push_back(c);
            }
        }
    }
    auto add = [&cases](std::string name, void (*setUp)(CDomeShape&), bool wire = false, std::string objects = "",
                        bool mayWarn = false, std::string declared = "") {
        for (bool smooth : {false, true}) {
            RenderCase c;
            c.name = name + (smooth ? "_smooth" : "_flat");
            c.setUp = setUp;
            c.smooth = smooth;
            c.wire = wire;
            c.objects = objects;
            c.mayWarn = mayWarn;
            c.declared = declared;
            cases.push_back(c);
        }
    };
    add("twisted", [](CDomeShape& s) {
        s.m_Twist = 120;
        s.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Etoile");
        s.m_WindowIndex = *CatalogueIndex(Catalogue::Window, "Moscou");
        s.m_Height = 0.3;
    });
    add(
        "wire_diagonals",
        [](CDomeShape& s) {
            s.m_MainDiagonal = 1.0;
            s.m_SecondaryDiagonal = 1.0;
        },
        true, "object { Dome_Face }\nobject { Dome_Wire }\n");
    add("many_sides", [](CDomeShape& s) {
        SetGrid(s, 150, 1, 0, 4, 0);
        s.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Lotus");
    });
    // An image through the texture coordinates, across the seam, in the
    // scene's own FaceMaterial.
    add(
        "uv_mapped", [](CDomeShape&) {}, false, "", false,
        "#declare FaceMaterial = material { texture { uv_mapping pigment { checker color rgb <1, 0, 0> color rgb 1 "
        "scale 0.125 } } }\n");
    // A hundred copies of one mesh.
    add(
        "instances", [](CDomeShape&) {}, false,
        "#declare I = 0;\n#while (I < 100)\n  object { Dome_Face translate <mod(I, 10) - 4.5, 0, div(I, 10)> scale 0.25 }\n"
        "  #declare I = I + 1;\n#end\n");
    add("undefined_row", [](CDomeShape& s) { s.m_pSlopeRadius = RadiusUndefinedAtHalf; });
    add("pinched_waist", [](CDomeShape& s) { s.m_pSlopeRadius = RadiusPinchedAtHalf; });
    add("narrow_waist", [](CDomeShape& s) { s.m_pSlopeRadius = RadiusNarrowAtHalf; });
    add(
        "napperon_singular",
        [](CDomeShape& s) {
            s.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Napperon");
            s.m_Parameter = -1;
        },
        false, "", true);
    return cases;
}

void Configure(CDomeShape& shape, const RenderCase& c) {
    SmallGrid(shape);
    shape.m_Wire = c.wire ? 1 : 0;
    shape.m_Smooth = c.smooth ? 1 : 0;
    if (c.catalogueCase) {
        switch (c.catalogue) {
            case Catalogue::Base:
                shape.m_BaseIndex = c.index;
                shape.m_Parameter = 0.4;  // other than 1, so that the outline shows
                break;
            case Catalogue::Slope: shape.m_SlopeIndex = c.index; break;
            case Catalogue::Window:
                shape.m_WindowIndex = c.index;
                shape.m_Height = 0.3;
                shape.m_PerSide = 2;
                break;
        }
    }
    shape.SelectFunctions();
    if (c.setUp) {
        c.setUp(shape);
        // Only a replaced slope function has to survive this.
        const SlopeFunction radius = shape.m_pSlopeRadius;
        shape.SelectFunctions();
        if (c.setUp && radius != shape.m_pSlopeRadius) shape.m_pSlopeRadius = radius;
    }
}

std::string Scene(const std::string& objects, const std::string& declared = "") {
    return "#version 3.7;\n"
           "global_settings { assumed_gamma 1.0 }\n"
           "camera { location <0, 1.6, -3.2> look_at <0, 0.4, 0> }\n"
           "light_source { <4, 8, -6> color rgb 1 }\n"
           "background { color rgb <0.2, 0.3, 0.4> }\n" +
           declared + "#include \"Dome.INC\"\n" + (objects.empty() ? "object { Dome_Face }\n" : objects);
}

std::vector<std::string> Render(int width, int height, const std::string& format = "+FN") {
    // Debian's povray.conf lets POV-Ray read and write only in the current
    // folder, /tmp and $HOME: each render runs in its own folder.
    return {"povray", "+Iscene.pov", "+Oscene", "+W" + std::to_string(width), "+H" + std::to_string(height),
            "-D",     format,        "+WT1"};
}

class PovRayMesh2 : public ::testing::Test {
protected:
    void SetUp() override {
        if (!Installed({"povray", "--version"}, root.path()))
            FAIL() << "povray is not installed (scripts/setup.sh installs it)";
    }
    TempFolder root;
};

TEST_F(PovRayMesh2, EveryShapeParsesAndRendersWithoutWarnings) {
    const std::vector<RenderCase> cases = AllCases();
    std::vector<Job> jobs;
    for (const RenderCase& c : cases) {
        const std::filesystem::path folder = root / c.name;
        std::filesystem::create_directory(folder);
        CDomeShape shape;
        Configure(shape, c);
        WriteOptions options;
        options.folder = folder;
        ASSERT_TRUE(WriteDome(shape, "", options, FaceFormat::Mesh2).written) << c.name;
        WriteFile(folder / "scene.pov", Scene(c.objects, c.declared));
        jobs.push_back({Render(32, 24), folder});
    }
    const std::vector<int> statuses = RunJobs(jobs);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string log = LogOf(jobs[i]);
        EXPECT_EQ(statuses[i], 0) << cases[i].name << ":\n" << log;
        EXPECT_EQ(log.find("Parse Error"), std::string::npos) << cases[i].name << ":\n" << log;
        EXPECT_EQ(log.find("Fatal error"), std::string::npos) << cases[i].name << ":\n" << log;
        if (!cases[i].mayWarn) {
            EXPECT_EQ(log.find("Warning:"), std::string::npos) << cases[i].name << ":\n" << log;
        }
        EXPECT_TRUE(std::filesystem::exists(jobs[i].folder / "scene.png")) << cases[i].name;
    }
}

// A binary PPM as POV-Ray writes it with +FP.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
};

// The header's words, skipping "#" comments (POV-Ray writes some), then
// the pixels after the one blank that ends the header.
Picture ReadPpm(const std::filesystem::path& path) {
    const std::string data = ReadWhole(path);
    std::vector<std::string> words;
    std::size_t p = 0;
    while (words.size() < 4 && p < data.size()) {
        if (data[p] == '#') {
            p = data.find('\n', p);
            if (p == std::string::npos) return {};
        } else if (std::isspace(static_cast<unsigned char>(data[p]))) {
            ++p;
        } else {
            const std::size_t start = p;
            while (p < data.size() && !std::isspace(static_cast<unsigned char>(data[p]))) ++p;
            words.push_back(data.substr(start, p - start));
        }
    }
    if (words.size() != 4 || words[0] != "P6" || words[3] != "255") return {};
    Picture picture;
    picture.width = std::stoi(words[1]);
    picture.height = std::stoi(words[2]);
    const std::size_t size = static_cast<std::size_t>(picture.width) * picture.height * 3;
    if (data.size() < p + 1 + size) return {};
    picture.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(p + 1),
                       data.begin() + static_cast<std::ptrdiff_t>(p + 1 + size));
    return picture;
}

// The share of pixels of a and b that differ by more than 2% of the range
// in some channel, and the share of a not the background.
struct Comparison {
    std::size_t differing = 0;
    std::size_t covered = 0;
    std::size_t pixels = 0;
};

Comparison Compare(const Picture& a, const Picture& b) {
    Comparison c;
    c.pixels = a.rgb.size() / 3;
    for (std::size_t p = 0; p + 2 < a.rgb.size() && p + 2 < b.rgb.size(); p += 3) {
        bool differs = false;
        for (int channel = 0; channel < 3; ++channel)
            differs |= std::abs(int(a.rgb[p + channel]) - int(b.rgb[p + channel])) > 5;
        c.differing += differs ? 1 : 0;
        c.covered += (a.rgb[p] != 51 || a.rgb[p + 1] != 77) ? 1 : 0;
    }
    return c;
}

// A render job of the dome's faces in `format`, in a folder of its own.
Job FacesJob(const std::filesystem::path& folder, CDomeShape shape, FaceFormat format, int width, int height) {
    std::filesystem::create_directory(folder);
    shape.m_Wire = 0;
    WriteOptions options;
    options.folder = folder;
    WriteDome(shape, "", options, format);
    WriteFile(folder / "scene.pov", Scene(""));
    return {Render(width, height, "+FP"), folder};
}

// Flat faces at a size where one pixel is a few cells: the union and the
// mesh2 of the same dome differ in no more than 1% of pixels by more than
// 2% of the range in any channel.
TEST_F(PovRayMesh2, SamePictureAsTheUnion) {
    struct Case {
        std::string name;
        void (*setUp)(CDomeShape&);
    };
    const Case cases[] = {
        {"default", [](CDomeShape&) {}},
        {"twisted_windows",
         [](CDomeShape& s) {
             s.m_Twist = 60;
             s.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Etoile");
             s.m_WindowIndex = *CatalogueIndex(Catalogue::Window, "Moscou");
             s.m_Height = 0.3;
             s.m_PerSide = 2;
             s.SelectFunctions();
         }},
    };
    std::vector<Job> jobs;
    for (const Case& c : cases) {
        for (FaceFormat format : {FaceFormat::Union, FaceFormat::Mesh2}) {
            CDomeShape shape;
            c.setUp(shape);
            jobs.push_back(
                FacesJob(root / (c.name + "_" + std::string(FaceFormatName(format))), shape, format, 160, 120));
        }
    }
    const std::vector<int> statuses = RunJobs(jobs);
    for (std::size_t k = 0; k < jobs.size(); k += 2) {
        ASSERT_EQ(statuses[k], 0) << LogOf(jobs[k]);
        ASSERT_EQ(statuses[k + 1], 0) << LogOf(jobs[k + 1]);
        const Picture a = ReadPpm(jobs[k].folder / "scene.ppm");
        const Picture b = ReadPpm(jobs[k + 1].folder / "scene.ppm");
        ASSERT_EQ(a.width, 160);
        ASSERT_EQ(b.width, 160);
        ASSERT_EQ(a.rgb.size(), b.rgb.size());
        const Comparison c = Compare(a, b);
        EXPECT_LE(c.differing * 100, c.pixels) << cases[k / 2].name << ": " << c.differing << " of " << c.pixels;
        EXPECT_GT(c.covered * 5, c.pixels) << cases[k / 2].name << ": the dome should fill the picture";
    }
}

}  // namespace

namespace {

// The OBJ as a POV-Ray mesh: its right-handed coordinates shown in POV-Ray's
// left-handed space by turning z round, as a viewer shows them.
std::string ObjAsPovMesh(const ObjData& obj) {
    std::ostringstream mesh;
    mesh.precision(17);
    mesh << "#declare Dome_Face = mesh2 {\nvertex_vectors { " << obj.v.size();
    for (const Point3& v : obj.v) mesh << ",\n<" << v.x << "," << v.y << "," << -v.z << ">";
    mesh << "\n}\nface_indices { " << obj.f.size();
    for (const auto& f : obj.f) mesh << ",\n<" << f[0].v - 1 << "," << f[1].v - 1 << "," << f[2].v - 1 << ">";
    mesh << "\n}\nmaterial { texture { pigment { color rgb <.8, .8, 1> } } }\n}\n";
    return mesh.str();
}

std::string SceneFromAbove(const std::string& include) {
    return "#version 3.7;\n"
           "global_settings { assumed_gamma 1.0 }\n"
           "camera { orthographic location <0, 5, 0> look_at <0, 0, 0> sky <0, 0, 1> right x * 2.4 up z * 2.4 }\n"
           "light_source { <3, 8, -2> color rgb 1 }\n"
           "background { color rgb <0.2, 0.3, 0.4> }\n"
           "#include \"" +
           include + "\"\nobject { Dome_Face }\n";
}

}  // namespace

// Seen from above, a twisted star puts each arm in the same place in the
// POV-Ray render of the union and in the OBJ shown the way a right-handed
// viewer shows it; the OBJ's mirror image (the frame it had before) puts
// them elsewhere, so the comparison tells the two apart.
TEST_F(PovRayMesh2, TheObjSeenFromAboveIsThePovRayPicture) {
    CDomeShape shape;
    shape.m_Wire = 0;
    shape.m_Twist = 60;
    shape.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Etoile");
    shape.m_Parameter = 0.5;
    shape.SelectFunctions();
    std::vector<Job> jobs;
    const char* names[] = {"union", "obj", "mirror"};
    for (const char* name : names) {
        const std::filesystem::path folder = root / name;
        std::filesystem::create_directory(folder);
        WriteOptions options;
        options.folder = folder;
        if (std::string(name) == "union") {
            WriteDome(shape, "", options, FaceFormat::Union);
            WriteFile(folder / "scene.pov", SceneFromAbove("Dome.INC"));
        } else {
            ObjData obj = ReadObj(ReadWhole(WriteDome(shape, "", options, FaceFormat::Obj).path));
            if (std::string(name) == "mirror")
                for (Point3& v : obj.v) v.z = -v.z;
            WriteFile(folder / "mesh.inc", ObjAsPovMesh(obj));
            WriteFile(folder / "scene.pov", SceneFromAbove("mesh.inc"));
        }
        jobs.push_back({Render(120, 120, "+FP"), folder});
    }
    const std::vector<int> statuses = RunJobs(jobs);
    for (std::size_t k = 0; k < jobs.size(); ++k) ASSERT_EQ(statuses[k], 0) << LogOf(jobs[k]);
    const Picture povray = ReadPpm(jobs[0].folder / "scene.ppm");
    const Comparison same = Compare(povray, ReadPpm(jobs[1].folder / "scene.ppm"));
    const Comparison mirrored = Compare(povray, ReadPpm(jobs[2].folder / "scene.ppm"));
    EXPECT_GT(same.covered * 4, same.pixels);
    EXPECT_LE(same.differing * 100, same.pixels) << same.differing << " of " << same.pixels;
    EXPECT_GT(mirrored.differing * 100, 5 * mirrored.pixels) << mirrored.differing << " of " << mirrored.pixels;
}

// Smooth faces: the mesh2 carries the union's own normals, so the default
// smooth dome renders the same, pixel for pixel within 2%.
TEST_F(PovRayMesh2, TheSmoothDefaultDomeIsTheUnionsPicture) {
    std::vector<Job> jobs;
    for (FaceFormat format : {FaceFormat::Union, FaceFormat::Mesh2}) {
        CDomeShape shape;
        shape.m_Smooth = 1;
        jobs.push_back(FacesJob(root / std::string(FaceFormatName(format)), shape, format, 320, 240));
    }
    const std::vector<int> statuses = RunJobs(jobs);
    ASSERT_EQ(statuses[0], 0) << LogOf(jobs[0]);
    ASSERT_EQ(statuses[1], 0) << LogOf(jobs[1]);
    const Comparison c = Compare(ReadPpm(jobs[0].folder / "scene.ppm"), ReadPpm(jobs[1].folder / "scene.ppm"));
    EXPECT_GT(c.covered * 5, c.pixels);
    EXPECT_EQ(c.differing, 0u) << c.differing << " of " << c.pixels;
}

// POV-Ray reads at most 248 digits before the point: a point with more is
// left out and counted like one that is not finite, in every format, and
// POV-Ray renders what is left without "String too long".
TEST_F(PovRayMesh2, NumbersTooLongForPovRayAreLeftOut) {
    CDomeShape shape;
    shape.m_BaseIndex = 12;
    shape.m_Parameter = 1e250;
    shape.SelectFunctions();
    std::vector<Job> jobs;
    for (FaceFormat format : {FaceFormat::Union, FaceFormat::Mesh2}) {
        for (bool smooth : {false, true}) {
            const std::filesystem::path folder =
                root / (std::string(FaceFormatName(format)) + (smooth ? "_smooth" : "_flat"));
            std::filesystem::create_directory(folder);
            shape.m_Smooth = smooth ? 1 : 0;
            WriteOptions options;
            options.folder = folder;
            const WriteReport report = WriteDome(shape, "", options, format);
            EXPECT_GT(report.leftOut, 0u);
            EXPECT_GT(report.elements, 0u);
            const std::string text = ReadWhole(report.path);
            for (std::size_t at = 0, digits = 0; at < text.size(); ++at) {
                digits = std::isdigit(static_cast<unsigned char>(text[at])) ? digits + 1 : 0;
                ASSERT_LE(digits, 248u + 6u) << "a number too long for POV-Ray";
            }
            WriteFile(folder / "scene.pov", Scene("object { Dome_Face }\nobject { Dome_Wire }\n"));
            jobs.push_back({Render(64, 48), folder});
        }
    }
    for (FaceFormat format : {FaceFormat::Obj, FaceFormat::Gltf}) {
        TempFolder folder;
        WriteOptions options;
        options.folder = folder.path();
        EXPECT_GT(WriteDome(shape, "", options, format).leftOut, 0u) << FaceFormatName(format);
    }
    const std::vector<int> statuses = RunJobs(jobs);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        const std::string log = LogOf(jobs[k]);
        EXPECT_EQ(statuses[k], 0) << log;
        EXPECT_EQ(log.find("String too long"), std::string::npos) << log;
        EXPECT_EQ(log.find("Parse Error"), std::string::npos) << log;
        EXPECT_TRUE(std::filesystem::exists(jobs[k].folder / "scene.png")) << log;
    }
}

// An image through uv_mapping lies the right way up: its top at the apex,
// read left to right seen from outside. The pigment shows u in red and v in
// green, lit evenly, so the picture holds the texture coordinates.
TEST_F(PovRayMesh2, TexturesLieTheRightWayUp) {
    const std::filesystem::path folder = root / "uv";
    std::filesystem::create_directory(folder);
    CDomeShape shape;
    shape.m_Wire = 0;
    WriteOptions options;
    options.folder = folder;
    WriteDome(shape, "", options, FaceFormat::Mesh2);
    const std::string coordinates =
        "#declare FaceMaterial = material { texture { uv_mapping pigment { average pigment_map {"
        " [1 gradient x color_map { [0 rgb 0] [1 rgb <2, 0, 0>] }]"
        " [1 gradient y color_map { [0 rgb 0] [1 rgb <0, 2, 0>] }] } } finish { emission 1 diffuse 0 } } }\n";
    WriteFile(folder / "scene.pov", Scene("", coordinates));
    const std::vector<int> statuses = RunJobs({{Render(160, 120, "+FP"), folder}});
    ASSERT_EQ(statuses[0], 0) << LogOf({Render(160, 120, "+FP"), folder});
    const Picture picture = ReadPpm(folder / "scene.ppm");
    ASSERT_EQ(picture.width, 160);
    auto at = [&](int x, int y, int channel) { return int(picture.rgb[3 * (y * picture.width + x) + channel]); };
    // The front of the dome, away from the seam (which faces +x): u grows to
    // the right, v falls from the top down. No blue: the dome, not the sky.
    for (const auto& [x, y] : {std::pair{60, 70}, std::pair{100, 70}, std::pair{80, 45}, std::pair{80, 90}})
        ASSERT_EQ(at(x, y, 2), 0) << x << "," << y;
    EXPECT_LT(at(60, 70, 0), at(100, 70, 0));
    EXPECT_GT(at(80, 45, 1), at(80, 90, 1));
}
