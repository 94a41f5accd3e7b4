// A real OBJ and glTF reader, Assimp (Debian's assimp-utils), takes the
// program's OBJ and glTF files: no error, with its checks and without, the
// faces and lines where they belong, the dome standing on y = 0 with its
// top at y = 1, and the glTF's counts the OBJ's.
#include <gtest/gtest.h>

#include <map>
#include <regex>

#include "format_test_support.h"
#include "geometry/catalogue.h"
#include "tests/support/child_process.h"

using namespace cupolith;

namespace {

struct MeshLine {
    std::uint64_t vertices = 0;
    std::uint64_t faces = 0;
    std::string type;
};

// "    0 (Dome_Face): [150 / 0 / 50 | triangle]" per mesh, by name.
std::map<std::string, MeshLine> MeshesOf(const std::string& log) {
    std::map<std::string, MeshLine> meshes;
    // The middle number is matched but not kept. The kind must be a single word right before the
    // closing bracket, so a mesh reported with a list of kinds gives no entry and the test then
    // misses it.
    const std::regex line(R"(\d+ \((\w+)\): \[(\d+) / \d+ / (\d+) \| (\w+)\])");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        meshes[(*it)[1]] = {std::stoull((*it)[2]), std::stoull((*it)[3]), (*it)[4]};
    return meshes;
}

// Searches for the label, white space and three numbers in parentheses. Without a match each
// coordinate is NaN, and since NaN is near no number, EXPECT_NEAR fails instead of passing on a
// made-up point.
Point3 PointAfter(const std::string& log, const std::string& label) {
    const std::regex line(label + R"(\s+\(([-0-9.e]+) ([-0-9.e]+) ([-0-9.e]+)\))");
    std::smatch match;
    if (!std::regex_search(log, match, line)) return {NAN, NAN, NAN};
    return {std::stod(match[1]), std::stod(match[2]), std::stod(match[3])};
}

struct ReadCase {
    std::string name;
    void (*setUp)(CDomeShape&);
};

std::vector<ReadCase> Cases() {
    return {
        {"flat_face", [](CDomeShape& s) { s.m_Wire = 0; }},
        {"smooth_wire_diagonals",
         [](CDomeShape& s) {
             s.m_Smooth = 1;
             s.m_MainDiagonal = 1.0;
             s.m_SecondaryDiagonal = 1.0;
         }},
        {"twisted_windows",
         [](CDomeShape& s) {
             s.m_Twist = 80;
             s.m_Smooth = 1;
             // Both names must be in the catalogue, since the lookup's result is dereferenced at
             // once. The indices and the height are set before SelectFunctions runs.
             s.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Etoile");
             s.m_WindowIndex = *CatalogueIndex(Catalogue::Window, "Moscou");
             s.m_Height = 0.3;
             s.SelectFunctions();
         }},
        {"own_wire_grid",
         [](CDomeShape& s) {
             s.m_Meridian = 3;
             s.m_Parallel = 7;
         }},
        {"wire_only", [](CDomeShape& s) { s.m_Face = 0; }},
        {"undefined_row", [](CDomeShape& s) { s.m_pSlopeRadius = RadiusUndefinedAtHalf; }},
    };
}

TEST(AssimpReadsTheObj, EveryCaseWithTheExpectedCounts) {
    TempFolder root;
    ASSERT_TRUE(Installed({"assimp", "version"}, root.path())) << "assimp is not installed (scripts/setup.sh installs "
                                                                  "assimp-utils)";
    const std::vector<ReadCase> cases = Cases();
    std::vector<Job> jobs;
    std::vector<ObjData> written;
    for (const ReadCase& c : cases) {
        // Each case adds four jobs in a fixed order: raw OBJ, raw glTF, checked OBJ, checked glTF.
        // The loop over the results works back from a job's number to all of this, so another
        // variant here needs other divisors there.
        for (bool raw : {true, false}) {
            const std::filesystem::path folder = root / (c.name + (raw ? "_raw" : "_checked"));
            std::filesystem::create_directory(folder);
            CDomeShape shape;
            SetGrid(shape, 5, 3, 1, 4, 1);  // 30 x 8 cells
            c.setUp(shape);
            WriteOptions options;
            options.folder = folder;
            // One entry for each pair of jobs. The expected counts come from reading back the OBJ
            // file just written, and they serve the glTF of the same shape too.
            written.push_back(ReadObj(ReadWhole(WriteDome(shape, "", options, FaceFormat::Obj).path)));
            std::vector<std::string> argv = {"assimp", "info", "Dome.obj"};
            if (raw) argv.push_back("-r");
            jobs.push_back({argv, folder});
            const std::filesystem::path gltf = folder / "gltf";
            std::filesystem::create_directory(gltf);
            options.folder = gltf;
            WriteDome(shape, "", options, FaceFormat::Gltf);
            // The OBJ job holds its own copy of the arguments, so the new file name leaves it
            // alone, and a -r added above stays for the glTF.
            argv[2] = "Dome.glb";
            jobs.push_back({argv, gltf});
        }
    }
    const std::vector<int> statuses = RunJobs(jobs);
    for (std::size_t k = 0; k < jobs.size(); ++k) {
        // Job 6, for example: 6 / 4 = 1 is the second case, 6 % 2 = 0 the OBJ, 6 / 2 % 2 = 1 the
        // checked run, and written[3] holds its counts.
        const std::string name = cases[k / 4].name + (k % 2 == 0 ? " obj" : " glTF");
        const bool raw = k / 2 % 2 == 0;
        const bool gltf = k % 2 == 1;
        const std::string log = LogOf(jobs[k]);
        ASSERT_EQ(statuses[k], 0) << name << ":\n" << log;
        ASSERT_EQ(log.find("ERROR"), std::string::npos) << name << ":\n" << log;
        ASSERT_NE(log.find("Importing file ...                   OK"), std::string::npos) << name << ":\n" << log;
        const ObjData& obj = written[k / 2];
        const std::map<std::string, MeshLine> meshes = MeshesOf(log);
        if (!obj.f.empty()) {
            ASSERT_TRUE(meshes.count("Dome_Face")) << name << ":\n" << log;
            const MeshLine& face = meshes.at("Dome_Face");
            EXPECT_EQ(face.faces, obj.f.size()) << name;
            EXPECT_EQ(face.type, "triangle") << name;
            // A raw import gives each OBJ face its own three corners.
            if (raw && !gltf) {
                EXPECT_EQ(face.vertices, 3 * obj.f.size()) << name;
            }
        }
        if (!obj.l.empty()) {
            ASSERT_TRUE(meshes.count("Dome_Wire")) << name << ":\n" << log;
            const MeshLine& wire = meshes.at("Dome_Wire");
            EXPECT_EQ(wire.faces, obj.l.size()) << name;
            EXPECT_EQ(wire.type, "line") << name;
            if (raw && !gltf) {
                EXPECT_EQ(wire.vertices, 2 * obj.l.size()) << name;
            }
        }
        // No mesh beyond the expected ones: 2 for a shape with faces and lines, 1 for either
        // alone. The map is keyed by name, so two meshes of one name count once.
        EXPECT_EQ(meshes.size(), (obj.f.empty() ? 0u : 1u) + (obj.l.empty() ? 0u : 1u)) << name;
        // Upright: the rim on y = 0, the top at y = 1.
        const Point3 low = PointAfter(log, "Minimum point"), high = PointAfter(log, "Maximum point");
        EXPECT_NEAR(low.y, 0.0, 1e-6) << name;
        EXPECT_NEAR(high.y, 1.0, 1e-6) << name;
    }
}

}  // namespace
