// The real client of the mesh2: POV-Ray 3.7 parses and renders it for every
// shape of the catalogues, flat and smooth, without a parse error or a
// warning of its own; an image goes on it through its texture coordinates;
// and it draws the same picture as the union of triangles.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>

#include "format_test_support.h"
#include "geometry/catalogue.h"
#include "process_pool.h"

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
            const std::filesystem::path folder = root / (c.name + "_" + std::string(FaceFormatName(format)));
            std::filesystem::create_directory(folder);
            CDomeShape shape;
            shape.m_Wire = 0;
            c.setUp(shape);
            WriteOptions options;
            options.folder = folder;
            WriteDome(shape, "", options, format);
            WriteFile(folder / "scene.pov", Scene(""));
            jobs.push_back({Render(160, 120, "+FP"), folder});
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
        std::size_t differing = 0, covered = 0;
        for (std::size_t p = 0; p < a.rgb.size(); p += 3) {
            bool differs = false;
            for (int channel = 0; channel < 3; ++channel)
                differs |= std::abs(int(a.rgb[p + channel]) - int(b.rgb[p + channel])) > 5;
            differing += differs ? 1 : 0;
            covered += (a.rgb[p] != 51 || a.rgb[p + 1] != 77) ? 1 : 0;  // not the background
        }
        const std::size_t pixels = a.rgb.size() / 3;
        EXPECT_LE(differing * 100, pixels) << cases[k / 2].name << ": " << differing << " of " << pixels;
        EXPECT_GT(covered * 5, pixels) << cases[k / 2].name << ": the dome should fill the picture";
    }
}

}  // namespace
