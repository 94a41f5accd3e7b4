// The real client: POV-Ray 3.7 parses and renders the files cupolith-cli
// writes, for every shape in the catalogues, flat and smooth, with the wire
// frame and both diagonals, twisted, and at singular parameters. Any parse
// error fails the test.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "geometry/catalogue.h"
#include "tests/support/child_process.h"
#include "tests/support/include_test_support.h"

using namespace cupolith;

namespace {

const std::string kCli = CUPOLITH_CLI_PATH;

struct RenderCase {
    std::string name;
    std::vector<std::string> options;
    std::string sceneExtra;  // declarations before the #include
    bool face = true;
    bool wire = true;
    std::string domeName;  // when not the case's name
};

RenderCase Case(std::string name, std::vector<std::string> options, std::string sceneExtra = "", bool face = true,
                bool wire = true, std::string domeName = "") {
    return {std::move(name), std::move(options), std::move(sceneExtra), face, wire, std::move(domeName)};
}

// A small grid keeps each render short: 30 columns, 6 rows.
const std::vector<std::string> kSmallGrid = {"--main-meridian", "2", "--secondary-meridian", "1",
                                             "--main-parallel", "3", "--secondary-parallel", "1"};

std::vector<RenderCase> AllCases() {
    std::vector<RenderCase> cases;
    auto add = [&](std::string name, std::vector<std::string> options) {
        RenderCase flat = Case(name + "_flat", options);
        flat.options.insert(flat.options.end(), {"--main-diagonal", "--secondary-diagonal"});
        cases.push_back(flat);
        RenderCase smooth = Case(name + "_smooth", options);
        smooth.options.push_back("--smooth");
        cases.push_back(smooth);
    };
    for (Catalogue catalogue : {Catalogue::Base, Catalogue::Slope, Catalogue::Window}) {
        const std::string option = "--" + std::string(CatalogueName(catalogue));
        for (int i = 0; i < CatalogueSize(catalogue); ++i) {
            std::vector<std::string> options = {option, std::to_string(i)};
            // Windows need a height to show; bases a parameter other than 1.
            if (catalogue == Catalogue::Window) options.insert(options.end(), {"--height", "0.3", "--per-side", "2"});
            if (catalogue == Catalogue::Base) options.insert(options.end(), {"--parameter", "0.4"});
            add(std::string(CatalogueName(catalogue)) + std::to_string(i), options);
        }
    }
    add("twisted", {"--twist", "120", "--base", "Etoile", "--window", "Moscou"});
    add("inverse", {"--window", "Chapeau", "--inverse", "--height", "-5", "--per-side", "3"});
    add("many_sides", {"--sides", "150", "--base", "Lotus", "--main-meridian", "1", "--secondary-meridian", "0"});
    // Singular values: a zero divisor in the outline, a zero parameter.
    add("napperon_singular", {"--base", "Napperon", "--parameter", "-1"});
    add("epicycloide_singular", {"--base", "EpiCycloide", "--parameter", "6"});
    add("pan_coupe_zero", {"--base", "Pan Coupe", "--parameter", "0", "--per-side", "0"});
    cases.push_back(Case("face_only", {"--no-wire"}, "", true, false));
    cases.push_back(Case("wire_only", {"--no-face", "--main-diagonal"}, "", false, true));
    // A scene's own declarations win over the file's defaults.
    cases.push_back(Case("overrides", {"--main-diagonal"},
                         "#declare FaceMaterial = material { texture { pigment { color rgb <1, 0.5, 0> } } }\n"
                         "#declare MainMeridianRadius = 0.05;\n"
                         "#declare SphereMPMaterial = material { texture { pigment { color rgb 1 } } }\n"));
    // A name POV-Ray could not take as it is.
    cases.push_back(Case("identifier", {}, "", true, true, "2 d\u00f4mes-\u00e9/.."));
    return cases;
}

std::string DomeNameOf(const RenderCase& c) { return c.domeName.empty() ? c.name : c.domeName; }

std::string Scene(const RenderCase& c) {
    const std::string id = DomeIdentifier(DomeNameOf(c));
    std::string scene =
        "#version 3.7;\n"
        "global_settings { assumed_gamma 1.0 }\n"
        "camera { location <0, 1.6, -3.2> look_at <0, 0.4, 0> }\n"
        "light_source { <4, 8, -6> color rgb 1 }\n" +
        c.sceneExtra + "#include \"" + id + ".INC\"\n";
    if (c.face) scene += "object { " + id + "_Face }\n";
    if (c.wire) scene += "object { " + id + "_Wire }\n";
    return scene;
}

TEST(CatalogueRender, EveryShapeParsesAndRenders) {
    const ProcessResult version = [] {
        TempFolder probe;
        return RunProcess({"povray", "--version"}, probe.path(), probe.path());
    }();
    ASSERT_NE(version.status, 127) << "povray is not installed (scripts/setup.sh installs it)";
    ASSERT_NE((version.out + version.err).find("POV-Ray 3.7"), std::string::npos) << version.err;

    TempFolder root;
    const std::vector<RenderCase> cases = AllCases();
    std::vector<Job> writes;
    std::vector<Job> renders;
    for (const RenderCase& c : cases) {
        const std::filesystem::path folder = root / c.name;
        std::filesystem::create_directory(folder);
        std::vector<std::string> write = {kCli, "--name", DomeNameOf(c)};
        write.insert(write.end(), kSmallGrid.begin(), kSmallGrid.end());
        write.insert(write.end(), c.options.begin(), c.options.end());
        writes.push_back({write, folder});
        WriteFile(folder / "scene.pov", Scene(c));
        // Debian's povray.conf lets POV-Ray read and write only in the
        // current folder, /tmp and $HOME: each render runs in its folder.
        renders.push_back({{"povray", "+Iscene.pov", "+Oscene.png", "+W32", "+H24", "-D", "+FN", "+WT1"}, folder});
    }

    const std::vector<int> written = RunJobs(writes);
    for (std::size_t i = 0; i < cases.size(); ++i)
        ASSERT_EQ(written[i], 0) << cases[i].name << ": " << ReadFile(writes[i].folder / "stderr.log");

    const std::vector<int> rendered = RunJobs(renders);
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const std::string log = LogOf(renders[i]);
        EXPECT_EQ(rendered[i], 0) << cases[i].name << ":\n" << log;
        EXPECT_EQ(log.find("Parse Error"), std::string::npos) << cases[i].name << ":\n" << log;
        EXPECT_EQ(log.find("Fatal error"), std::string::npos) << cases[i].name << ":\n" << log;
        EXPECT_TRUE(std::filesystem::exists(renders[i].folder / "scene.png")) << cases[i].name;
    }
}

}  // namespace
