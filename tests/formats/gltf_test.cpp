// NAME.glb read back by TinyGLTF and checked by the Khronos glTF Validator:
// 0 errors and 0 warnings for every catalogue shape, flat and smooth, with
// and without the wire frame, for domes past what floats hold and for one
// with nothing to draw; the OBJ's triangles, lines, positions and texture
// coordinates, in single precision.
#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <utility>

#include "cli_run.h"
#include "format_test_support.h"
#include "tests/support/child_process.h"

using namespace cupolith;

namespace {

// Writes domes as .glb files through WriteIn, WriteDome or the command line, then judges them in
// two ways. Load parses a file with TinyGLTF and Elements unpacks its lists, so that tests can
// compare them with the OBJ of the same shape or with the file's stated bounds. Validate hands a
// batch of files to one node process and sorts its output into a report per path, which
// ExpectValid looks up by that same path. The files must stay on disk until then, so tests that
// gather several keep them in a root folder that lasts as long as the test.
std::string ValidatorModules() { return CUPOLITH_GLTF_VALIDATOR_MODULES; }

// Follows the accessor to its buffer view and on to buffer 0, and copies count times components
// values in one piece. The list must be tightly packed, for no stride is looked at, and T must be
// the accessor's own component type: float for positions, normals and texture coordinates,
// std::uint32_t for the indices.
template <typename T>
std::vector<T> Elements(const tinygltf::Model& model, int accessorIndex) {
    const tinygltf::Accessor& accessor = model.accessors.at(static_cast<std::size_t>(accessorIndex));
    const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(accessor.bufferView));
    const unsigned char* data = model.buffers.at(0).data.data() + view.byteOffset + accessor.byteOffset;
    // A type other than VEC3 and VEC2 counts as one number per element, which suits the index
    // lists. A VEC3 accessor with a count of 4 gives 12 values, 48 bytes as floats.
    const std::size_t components = accessor.type == TINYGLTF_TYPE_VEC3   ? 3
                                   : accessor.type == TINYGLTF_TYPE_VEC2 ? 2
                                                                         : 1;
    std::vector<T> out(accessor.count * components);
    std::memcpy(out.data(), data, out.size() * sizeof(T));
    return out;
}

// A warning fails the test as an error does. The checks are EXPECTs because a function that
// returns a value cannot hold an ASSERT, so after a failed load the caller goes on with whatever
// the model holds.
tinygltf::Model Load(const std::filesystem::path& path) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    EXPECT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, path.string())) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(warning, "");
    return model;
}

// The pointer leads into the model's own node list, so the model must outlive it. Null when no
// node has the name.
const tinygltf::Node* NodeNamed(const tinygltf::Model& model, const std::string& name) {
    for (const tinygltf::Node& node : model.nodes)
        if (node.name == name) return &node;
    return nullptr;
}

// What the validator says of one file: its counts and its messages.
struct ValidatorReport {
    std::string errors;
    std::string warnings;
    std::string messages;
};

// Runs the validator on every file in one process, from `root`.
std::map<std::string, ValidatorReport> Validate(const TempFolder& root, const std::vector<std::string>& files) {
    EXPECT_TRUE(std::filesystem::exists(ValidatorModules() + "/gltf-validator"))
        << "the glTF Validator is not installed in " << ValidatorModules() << " (scripts/setup.sh installs it)";
    std::vector<std::string> argv = {"node", CUPOLITH_GLTF_VALIDATE_SCRIPT, ValidatorModules()};
    argv.insert(argv.end(), files.begin(), files.end());
    std::filesystem::create_directories(root / "logs");
    const ProcessResult run = RunProcess(argv, root.path(), root / "logs");
    EXPECT_EQ(run.status, 0) << run.err;
    std::map<std::string, ValidatorReport> reports;
    std::istringstream lines(run.out);
    std::string line;
    // A summary line holds errors, warnings and path: "0 2 out/a b.glb" gives "0", "2" and "out/a
    // b.glb", as the last group takes the rest of the line, blanks included.
    const std::regex summary(R"((\d+) (\d+) (.*))");
    std::smatch match;
    // The report that message lines are added to. Later insertions leave the pointer valid, since
    // a std::map does not move its elements; lines before the first summary have no report and are
    // dropped.
    ValidatorReport* current = nullptr;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, summary)) {
            current = &reports[match[3]];
            current->errors = match[1];
            current->warnings = match[2];
        } else if (current) {
            current->messages += line + "\n";
        }
    }
    EXPECT_EQ(reports.size(), files.size()) << run.out;
    return reports;
}

void ExpectValid(const std::map<std::string, ValidatorReport>& reports, const std::string& file) {
    // ASSERT leaves this function before at() could throw on a missing path; the caller's loop
    // still goes on to its next file.
    ASSERT_TRUE(reports.count(file)) << file;
    const ValidatorReport& report = reports.at(file);
    EXPECT_EQ(report.errors, "0") << file << "\n" << report.messages;
    EXPECT_EQ(report.warnings, "0") << file << "\n" << report.messages;
}

TEST(Gltf, TheObjsTrianglesLinesAndTexturesInSinglePrecision) {
    for (bool smooth : {false, true}) {
        TempFolder folder;
        CDomeShape shape;
        SetGrid(shape, 5, 3, 1, 4, 1);
        shape.m_Smooth = smooth ? 1 : 0;
        shape.m_Twist = 30;
        shape.m_MainDiagonal = 1.0;
        const ObjData obj = ReadObj(ReadWhole(WriteIn(shape, folder, FaceFormat::Obj).path));
        const WriteReport report = WriteIn(shape, folder, FaceFormat::Gltf);
        EXPECT_EQ(report.path, std::filesystem::absolute(folder / "Dome.glb"));
        EXPECT_EQ(report.elements, obj.f.size() + obj.l.size());
        const tinygltf::Model model = Load(report.path);
        ASSERT_EQ(model.scenes.size(), 1u);
        const tinygltf::Node* face = NodeNamed(model, "Dome_Face");
        const tinygltf::Node* wire = NodeNamed(model, "Dome_Wire");
        ASSERT_TRUE(face && wire);
        const tinygltf::Primitive& triangles = model.meshes.at(face->mesh).primitives.at(0);
        const tinygltf::Primitive& lines = model.meshes.at(wire->mesh).primitives.at(0);
        EXPECT_EQ(triangles.mode, TINYGLTF_MODE_TRIANGLES);
        EXPECT_EQ(lines.mode, TINYGLTF_MODE_LINE);
        EXPECT_EQ(triangles.attributes.count("NORMAL"), smooth ? 1u : 0u);
        const auto indices = Elements<std::uint32_t>(model, triangles.indices);
        const auto positions = Elements<float>(model, triangles.attributes.at("POSITION"));
        const auto uv = Elements<float>(model, triangles.attributes.at("TEXCOORD_0"));
        ASSERT_EQ(indices.size(), 3 * obj.f.size());
        EXPECT_EQ(Elements<std::uint32_t>(model, lines.indices).size(), 2 * obj.l.size());
        for (std::size_t f = 0; f < obj.f.size(); ++f)
            for (int k = 0; k < 3; ++k) {
                // Corner k of triangle f is entry 3f + k: corner 1 of triangle 2 is entry 7. That
                // one index picks the vertex in all the lists, at 3v for positions and normals and
                // at 2v for texture coordinates.
                const std::uint32_t v = indices[3 * f + k];
                // OBJ counts from 1 and gives position, texture and normal separate indices, hence
                // the - 1 here and for vt and vn.
                const Point3& p = obj.v[obj.f[f][k].v - 1];
                // Exact equality: the OBJ must carry enough digits for its double to round to the
                // very float in the .glb.
                EXPECT_EQ(positions[3 * v], static_cast<float>(p.x));
                EXPECT_EQ(positions[3 * v + 1], static_cast<float>(p.y));
                EXPECT_EQ(positions[3 * v + 2], static_cast<float>(p.z));
                // glTF's v runs down the image, OBJ's up.
                const auto& t = obj.vt[obj.f[f][k].vt - 1];
                EXPECT_EQ(uv[2 * v], static_cast<float>(t[0]));
                // The subtraction is done in double and rounded once: 0.75 in the OBJ is 0.25
                // here.
                EXPECT_EQ(uv[2 * v + 1], static_cast<float>(1 - t[1]));
            }
        if (smooth) {
            const auto normals = Elements<float>(model, triangles.attributes.at("NORMAL"));
            for (std::size_t f = 0; f < obj.f.size(); ++f)
                for (int k = 0; k < 3; ++k) {
                    const std::uint32_t v = indices[3 * f + k];
                    const Point3& n = obj.vn[obj.f[f][k].vn - 1];
                    // Normals get a tolerance in place of equality; 1e-7 is a little over three
                    // times the rounding error of a float just below 1, about 3e-8.
                    EXPECT_NEAR(normals[3 * v], n.x, 1e-7);
                    EXPECT_NEAR(normals[3 * v + 1], n.y, 1e-7);
                    EXPECT_NEAR(normals[3 * v + 2], n.z, 1e-7);
                }
        }
        const tinygltf::Material& material = model.materials.at(triangles.material);
        // The colour of the include file's DomeDefault, rgb<.8,.8,1>, with an alpha of 1. Exact
        // comparison asks for JSON numbers that read as the double 0.8, not as the float nearest
        // to it.
        EXPECT_EQ(material.pbrMetallicRoughness.baseColorFactor, (std::vector<double>{0.8, 0.8, 1.0, 1.0}));
    }
}

// Nothing to draw is still a file every reader takes: only its asset.
TEST(Gltf, NothingToDrawIsAnEmptyButValidFile) {
    TempFolder folder;
    CDomeShape shape;
    shape.m_WindowIndex = 3;
    shape.m_PerSide = 0;  // the window divides by zero everywhere
    shape.m_Smooth = 1;
    shape.SelectFunctions();
    const WriteReport report = WriteIn(shape, folder, FaceFormat::Gltf);
    EXPECT_EQ(report.elements, 0u);
    EXPECT_GT(report.leftOut, 0u);
    const tinygltf::Model model = Load(report.path);
    EXPECT_TRUE(model.nodes.empty());
    EXPECT_TRUE(model.meshes.empty());
    ASSERT_EQ(model.scenes.size(), 1u);
    // TinyGLTF leaves defaultScene at -1 when the file names none, so 0 proves that the file says
    // it.
    EXPECT_EQ(model.defaultScene, 0);
}

// The wire frame's lines join each pair of nodes once, as the OBJ's do: the
// seam's two copies of a meridian and the apex's diagonals along the
// meridians are one edge each, though the seam's and the apex's vertices
// come twice or more.
TEST(Gltf, EachEdgeOnceAsInTheObj) {
    for (double diagonal : {0.0, 1.0}) {
        TempFolder folder;
        CDomeShape shape;
        shape.m_MainDiagonal = diagonal;
        shape.m_SecondaryDiagonal = diagonal;
        const ObjData obj = ReadObj(ReadWhole(WriteIn(shape, folder, FaceFormat::Obj).path));
        const tinygltf::Model model = Load(WriteIn(shape, folder, FaceFormat::Gltf).path);
        const tinygltf::Node* wire = NodeNamed(model, "Dome_Wire");
        ASSERT_TRUE(wire);
        const tinygltf::Primitive& lines = model.meshes.at(wire->mesh).primitives.at(0);
        const auto ends = Elements<std::uint32_t>(model, lines.indices);
        const auto xyz = Elements<float>(model, lines.attributes.at("POSITION"));
        using Position = std::array<float, 3>;
        // Turns a vertex index into its position, so that edges are compared by place and the
        // copies of a vertex count as one node.
        const auto at = [&xyz](std::uint32_t v) { return Position{xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2]}; };
        std::set<std::pair<Position, Position>> edges;
        // minmax puts the ends of a segment in order, so A to B and B to A are one key. It returns
        // references to the two temporaries, which live until the end of the statement, when
        // insert has copied them; keeping its result in an auto variable first would leave them
        // dangling.
        for (std::size_t k = 0; k + 1 < ends.size(); k += 2) edges.insert(std::minmax(at(ends[k]), at(ends[k + 1])));
        // A segment drawn twice makes the set smaller than the list: 10 ends with one repeat give
        // 4 edges, not 5.
        EXPECT_EQ(edges.size(), ends.size() / 2) << diagonal;
        EXPECT_EQ(ends.size() / 2, obj.l.size()) << diagonal;
    }
}

TEST(GltfValidator, NoErrorNorWarningForAnyCatalogueShape) {
    TempFolder root;
    std::vector<std::string> files;
    for (auto& [name, shape] : CatalogueShapes(4, 12)) {
        for (bool smooth : {false, true})
            for (bool wire : {false, true}) {
                // The number of files so far names the folder: the first shape takes 0 to 3, the
                // second 4 to 7. The four variants of a shape share one name, so each needs a
                // folder of its own to keep its path, and with it its report, apart.
                const std::filesystem::path folder = root / std::to_string(files.size());
                std::filesystem::create_directory(folder);
                shape.m_Smooth = smooth ? 1 : 0;
                shape.m_Wire = wire ? 1 : 0;
                WriteOptions options;
                options.folder = folder;
                files.push_back(WriteDome(shape, name, options, FaceFormat::Gltf).path.string());
            }
    }
    const auto reports = Validate(root, files);
    for (const std::string& file : files) ExpectValid(reports, file);
}

// Every float of every list, as a reader gets them.
void ExpectFiniteFloats(const tinygltf::Model& model, const std::string& context) {
    for (std::size_t k = 0; k < model.accessors.size(); ++k) {
        const tinygltf::Accessor& accessor = model.accessors[k];
        // TinyGLTF holds the bounds as doubles from the JSON, apart from the list itself, so both
        // need a check. A list without bounds passes here.
        for (double bound : accessor.minValues) EXPECT_TRUE(std::isfinite(bound)) << context << " accessor " << k;
        for (double bound : accessor.maxValues) EXPECT_TRUE(std::isfinite(bound)) << context << " accessor " << k;
        // The bits of 32-bit indices read as floats would mean nothing.
        if (accessor.componentType != TINYGLTF_COMPONENT_TYPE_FLOAT) continue;
        const std::vector<float> values = Elements<float>(model, static_cast<int>(k));
        const auto infinite = std::count_if(values.begin(), values.end(), [](float v) { return !std::isfinite(v); });
        EXPECT_EQ(infinite, 0) << context << " accessor " << k << " of " << values.size() << " floats";
    }
}

// Domes larger than a float holds: the nodes past it are left out and
// counted, as those past POV-Ray's numbers are; the rest is a file the
// validator finds nothing wrong with, its bounds those of its positions.
TEST(GltfValidator, NodesPastWhatAFloatHoldsAreLeftOut) {
    TempFolder root;
    const char* parameters[] = {"1e39", "1e40", "1e250"};
    std::vector<std::string> files;
    for (const char* parameter : parameters) {
        TempFolder folder;
        const CliRun run = RunCli(folder, {"--base", "12", "--parameter", parameter, "--format", "gltf"});
        ASSERT_EQ(run.status, 0) << parameter << run.err;
        EXPECT_NE(run.err.find("left out"), std::string::npos) << parameter << run.err;
        EXPECT_NE(run.err.find("too large for the glTF file's numbers"), std::string::npos) << run.err;
        const std::filesystem::path kept = root / (std::string(parameter) + ".glb");
        // The inner folder lasts for one pass of the loop, so a copy goes to root, under a name
        // made from the parameter, to be there for Validate.
        std::filesystem::copy_file(folder / "Dome.glb", kept);
        files.push_back(kept.string());
        const tinygltf::Model model = Load(kept);
        ExpectFiniteFloats(model, parameter);
        EXPECT_FALSE(model.nodes.empty()) << parameter << ": some nodes are floats";
        for (const tinygltf::Mesh& mesh : model.meshes) {
            const int positions = mesh.primitives.at(0).attributes.at("POSITION");
            const std::vector<float> xyz = Elements<float>(model, positions);
            const tinygltf::Accessor& accessor = model.accessors.at(static_cast<std::size_t>(positions));
            ASSERT_EQ(accessor.minValues.size(), 3u);
            for (std::size_t c = 0; c < 3; ++c) {
                // Component c of the positions sits at c, c + 3, c + 6 and so on. The expected
                // bounds come from the floats in the buffer, and a float turns into a double
                // exactly, so EQ asks for the stored extremes and not for the doubles they were
                // rounded from.
                float low = xyz[c], high = xyz[c];
                for (std::size_t k = c; k < xyz.size(); k += 3)
                    low = std::min(low, xyz[k]), high = std::max(high, xyz[k]);
                EXPECT_EQ(accessor.minValues[c], low) << parameter;
                EXPECT_EQ(accessor.maxValues[c], high) << parameter;
            }
        }
    }
    const auto reports = Validate(root, files);
    for (const std::string& file : files) ExpectValid(reports, file);
}

// A dome whose every node is left out still has its scene, an empty one
// ("scenes":[{}], "scene":0), which three.js reads as an empty scene.
TEST(GltfValidator, NothingToDrawHasAnEmptyScene) {
    TempFolder root;
    const CliRun run = RunCli(root, {"--base",
                                     "13",
                                     "--slope",
                                     "19",
                                     "--window",
                                     "5",
                                     "--sides",
                                     "8",
                                     "--parameter",
                                     "0.0658",
                                     "--twist",
                                     "131",
                                     "--height",
                                     "-0.982",
                                     "--per-side",
                                     "0",
                                     "--main-meridian",
                                     "3",
                                     "--secondary-meridian",
                                     "2",
                                     "--main-parallel",
                                     "6",
                                     "--secondary-parallel",
                                     "2",
                                     "--format",
                                     "gltf"});
    // Leaving everything out is told on the error stream but is no failure.
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("everything was left out"), std::string::npos) << run.err;
    const std::filesystem::path file = root / "Dome.glb";
    const tinygltf::Model model = Load(file);
    EXPECT_TRUE(model.nodes.empty());
    ASSERT_EQ(model.scenes.size(), 1u);
    EXPECT_TRUE(model.scenes[0].nodes.empty());
    EXPECT_EQ(model.defaultScene, 0);
    ExpectValid(Validate(root, {file.string()}), file.string());
}

}  // namespace
