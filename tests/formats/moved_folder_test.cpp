// A folder moved while a dome is written, in every format: the file goes
// with the folder, and the report names the file where it is, which is
// what the window and the command line show.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "formats/dome_writer.h"
#include "formats/face_format.h"
#include "formats/write_options.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

class MovedFolderTest : public ::testing::TestWithParam<FaceFormat> {};

TEST_P(MovedFolderTest, TheReportNamesTheFileInTheFolderMoved) {
    TempFolder top;
    const std::filesystem::path before = top / "domes";
    const std::filesystem::path after = top / "renamed";
    std::filesystem::create_directory(before);
    CDomeShape shape;
    WriteOptions options;
    options.folder = before;
    std::atomic<bool> moved{false};
    options.progress = [&](std::uint64_t, std::uint64_t) {
        if (!moved.exchange(true)) std::filesystem::rename(before, after);
        return true;
    };
    const PrintReport report = WriteDome(shape, "Moved", options, GetParam());
    ASSERT_TRUE(moved) << "no progress was told while the file was written";
    const std::string name = "Moved" + std::string(DomeFileExtension(GetParam()));
    EXPECT_EQ(report.path, std::filesystem::canonical(after) / name);
    EXPECT_TRUE(std::filesystem::is_regular_file(after / name));
    EXPECT_FALSE(std::filesystem::exists(before));
}

INSTANTIATE_TEST_SUITE_P(Formats, MovedFolderTest,
                         ::testing::Values(FaceFormat::Union, FaceFormat::Mesh2, FaceFormat::Obj, FaceFormat::Gltf,
                                           FaceFormat::Stl, FaceFormat::ThreeMf),
                         [](const auto& info) { return std::string(FaceFormatName(info.param)); });

}  // namespace
