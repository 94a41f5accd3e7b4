// Nothing is lost when writing a mesh2 or an OBJ fails: the previous file
// stays as it was, neither the temporary file nor the scratch lists are
// left, and the error names the file and the reason.
#include <gtest/gtest.h>

#include "format_test_support.h"
#include "output/atomic_file.h"
#include "output/file_error.h"
#include "output/spool_file.h"

using namespace cupolith;

namespace {

constexpr std::string_view kOldContent = "// the previous dome\n";

class FormatFailure : public ::testing::TestWithParam<FaceFormat> {
protected:
    void SetUp() override {
        // Wire and smooth faces: every list and every scratch file in use.
        shape.m_Smooth = 1;
        WriteFile(folder / TargetName(), kOldContent);
    }
    void TearDown() override {
        AtomicFile::InjectFailureAfter(-1);
        SpoolFile::InjectFailureAfter(-1);
    }

    std::string TargetName() const { return "Dome" + ExtensionOf(GetParam()); }

    void ExpectUntouched() {
        EXPECT_TRUE(SameText(ReadWhole(folder / TargetName()), std::string(kOldContent)));
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{TargetName()});
    }

    WriteReport Write(std::function<bool(std::uint64_t, std::uint64_t)> progress = {}) {
        WriteOptions options;
        options.folder = folder.path();
        options.progress = std::move(progress);
        return WriteDome(shape, "", options, GetParam());
    }

    void ExpectFullDisk(const char* where, long long budget) {
        try {
            Write();
            ADD_FAILURE() << "no error with " << budget << " bytes of room in the " << where;
        } catch (const FileError& error) {
            EXPECT_EQ(error.reason(), "No space left on device") << where << " " << budget;
            EXPECT_EQ(error.path(), folder / TargetName());
        }
        ExpectUntouched();
    }

    TempFolder folder;
    CDomeShape shape;
};

// The scratch lists fill up at their first byte, at the edge of their
// buffer, or later.
TEST_P(FormatFailure, FullDiskInTheScratchListsKeepsTheOldFile) {
    for (long long budget : {0LL, 1LL, (1LL << 18) - 1, (1LL << 18), (1LL << 18) + 3}) {
        SpoolFile::InjectFailureAfter(budget);
        ExpectFullDisk("scratch lists", budget);
    }
}

TEST_P(FormatFailure, FullDiskInTheFileKeepsTheOldFile) {
    // The binary glTF is the smallest: a larger grid takes it past the
    // file's buffer too.
    if (GetParam() == FaceFormat::Gltf) SetGrid(shape, 5, 12, 1, 40, 1);
    std::filesystem::create_directory(folder / "probe");
    WriteOptions probe;
    probe.folder = folder / "probe";
    const std::size_t size = ReadWhole(WriteDome(shape, "", probe, GetParam()).path).size();
    std::filesystem::remove_all(folder / "probe");
    ASSERT_GT(size, 1u << 19);
    for (long long budget : {0LL, 4096LL, static_cast<long long>(size / 2), static_cast<long long>(size) - 1}) {
        AtomicFile::InjectFailureAfter(budget);
        ExpectFullDisk("file", budget);
    }
    AtomicFile::InjectFailureAfter(static_cast<long long>(size));
    EXPECT_EQ(ReadWhole(Write().path).size(), size);
}

TEST_P(FormatFailure, MissingFolderIsAFileError) {
    WriteOptions options;
    options.folder = folder / "missing";
    EXPECT_THROW(WriteDome(shape, "", options, GetParam()), FileError);
    ExpectUntouched();
}

TEST_P(FormatFailure, CancelFromTheProgressCallbackKeepsTheOldFile) {
    SetGrid(shape, 5, 20, 4, 40, 3);  // 500 x 160 cells
    int calls = 0;
    EXPECT_THROW(Write([&](std::uint64_t, std::uint64_t) { return ++calls < 3; }), WriteCancelled);
    EXPECT_EQ(calls, 3);
    ExpectUntouched();
}

TEST_P(FormatFailure, ProgressRisesToTheTotal) {
    SetGrid(shape, 5, 20, 4, 40, 3);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    EXPECT_TRUE(Write([&](std::uint64_t done, std::uint64_t total) {
                    calls.emplace_back(done, total);
                    return true;
                }).written);
    ASSERT_GT(calls.size(), 10u);
    for (std::size_t i = 1; i < calls.size(); ++i) EXPECT_LE(calls[i - 1].first, calls[i].first);
    EXPECT_EQ(calls.back().first, calls.back().second);
    // The mesh2 walks the wire frame and the faces; the OBJ and the glTF
    // draw both from one walk of the shared grid.
    EXPECT_EQ(calls.back().second, GetParam() == FaceFormat::Mesh2 ? 160000u : 80000u);
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatFailure,
                         ::testing::Values(FaceFormat::Mesh2, FaceFormat::Obj, FaceFormat::Gltf),
                         [](const auto& info) { return std::string(FaceFormatName(info.param)); });

}  // namespace
