// NAME.glb read back by TinyGLTF and checked by the Khronos glTF Validator:
// 0 errors and 0 warnings for every catalogue shape, flat and smooth, with
// and without the wire frame; the OBJ's triangles, lines, positions and
// texture coordinates, in single precision.
#include <gtest/gtest.h>

#include <tiny_gltf.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "format_test_support.h"
#include "tests/support/child_process.h"

using namespace cupolith;

namespace {

std::string ValidatorModules() { return CUPOLITH_GLTF_VALIDATOR_MODULES; }

template <typename T>
std::vector<T> Elements(const tinygltf::Model& model, int accessorIndex) {
    const tinygltf::Accessor& accessor = model.accessors.at(static_cast<std::size_t>(accessorIndex));
    const tinygltf::BufferView& view = model.bufferViews.at(static_cast<std::size_t>(accessor.bufferView));
    const unsigned char* data = model.buffers.at(0).data.data() + view.byteOffset + accessor.byteOffset;
    const std::size_t components = accessor.type == TINYGLTF_TYPE_VEC3   ? 3
                                   : accessor.type == TINYGLTF_TYPE_VEC2 ? 2
                                                                         : 1;
    std::vector<T> out(accessor.count * components);
    std::memcpy(out.data(), data, out.size() * sizeof(T));
    return out;
}

tinygltf::Model Load(const std::filesystem::path& path) {
    tinygltf::Model model;
    tinygltf::TinyGLTF loader;
    std::string error, warning;
    EXPECT_TRUE(loader.LoadBinaryFromFile(&model, &error, &warning, path.string())) << error;
    EXPECT_EQ(error, "");
    EXPECT_EQ(warning, "");
    return model;
}

const tinygltf::Node* NodeNamed(const tinygltf::Model& model, const std::string& name) {
    for (const tinygltf::Node& node : model.nodes)
        if (node.name == name) return &node;
    return nullptr;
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
                const std::uint32_t v = indices[3 * f + k];
                const Point3& p = obj.v[obj.f[f][k].v - 1];
                EXPECT_EQ(positions[3 * v], static_cast<float>(p.x));
                EXPECT_EQ(positions[3 * v + 1], static_cast<float>(p.y));
                EXPECT_EQ(positions[3 * v + 2], static_cast<float>(p.z));
                // glTF's v runs down the image, OBJ's up.
                const auto& t = obj.vt[obj.f[f][k].vt - 1];
                EXPECT_EQ(uv[2 * v], static_cast<float>(t[0]));
                EXPECT_EQ(uv[2 * v + 1], static_cast<float>(1 - t[1]));
            }
        if (smooth) {
            const auto normals = Elements<float>(model, triangles.attributes.at("NORMAL"));
            for (std::size_t f = 0; f < obj.f.size(); ++f)
                for (int k = 0; k < 3; ++k) {
                    const std::uint32_t v = indices[3 * f + k];
                    const Point3& n = obj.vn[obj.f[f][k].vn - 1];
                    EXPECT_NEAR(normals[3 * v], n.x, 1e-7);
                    EXPECT_NEAR(normals[3 * v + 1], n.y, 1e-7);
                    EXPECT_NEAR(normals[3 * v + 2], n.z, 1e-7);
                }
        }
        const tinygltf::Material& material = model.materials.at(triangles.material);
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
}

TEST(GltfValidator, NoErrorNorWarningForAnyCatalogueShape) {
    TempFolder root;
    ASSERT_TRUE(std::filesystem::exists(ValidatorModules() + "/gltf-validator"))
        << "the glTF Validator is not installed in " << ValidatorModules() << " (scripts/setup.sh installs it)";
    std::vector<std::string> argv = {"node", CUPOLITH_GLTF_VALIDATE_SCRIPT, ValidatorModules()};
    std::size_t files = 0;
    for (auto& [name, shape] : CatalogueShapes(4, 12)) {
        for (bool smooth : {false, true})
            for (bool wire : {false, true}) {
                const std::filesystem::path folder = root / std::to_string(files++);
                std::filesystem::create_directory(folder);
                shape.m_Smooth = smooth ? 1 : 0;
                shape.m_Wire = wire ? 1 : 0;
                WriteOptions options;
                options.folder = folder;
                argv.push_back(WriteDome(shape, name, options, FaceFormat::Gltf).path.string());
            }
    }
    std::filesystem::create_directory(root / "logs");
    const ProcessResult run = RunProcess(argv, root.path(), root / "logs");
    ASSERT_EQ(run.status, 0) << run.err;
    std::istringstream lines(run.out);
    std::string line;
    std::size_t reports = 0;
    const std::regex summary(R"((\d+) (\d+) (.*))");
    std::smatch match;
    while (std::getline(lines, line)) {
        if (!std::regex_match(line, match, summary)) continue;
        ++reports;
        EXPECT_EQ(match[1], "0") << line << "\n" << run.out;
        EXPECT_EQ(match[2], "0") << line << "\n" << run.out;
    }
    EXPECT_EQ(reports, files) << run.out;
}

}  // namespace
