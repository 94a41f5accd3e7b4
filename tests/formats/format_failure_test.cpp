// Nothing is lost when writing a mesh2, an OBJ or a glTF fails: the
// previous file stays as it was, no temporary file is left, and the error
// names the file and the reason.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "format_test_support.h"
#include "io/file_error.h"
#include "tests/support/full_disk.h"

using namespace cupolith;

namespace {

constexpr std::string_view kOldContent = "// the previous dome\n";

class FormatFailure : public ::testing::TestWithParam<FaceFormat> {
protected:
    void SetUp() override {
        // Wire and smooth faces: every list in use.
        shape.m_Smooth = 1;
        WriteFile(folder / TargetName(), kOldContent);
    }

    std::string TargetName() const { return "Dome" + ExtensionOf(GetParam()); }

    void ExpectUntouched() {
        EXPECT_TRUE(SameText(ReadWhole(folder / TargetName()), std::string(kOldContent)));
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{TargetName()});
    }

    WriteReport Write(std::function<bool(std::uint64_t, std::uint64_t)> progress = {}, unsigned threads = 0) {
        WriteOptions options;
        options.folder = folder.path();
        options.progress = std::move(progress);
        options.threads = threads;
        return WriteDome(shape, "", options, GetParam());
    }

    void ExpectFullDisk(const char* where, long long budget, unsigned threads = 0) {
        try {
            Write({}, threads);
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

// Where each list of the file starts: the mesh2's and the wire union's,
// the OBJ's kinds of lines, the glTF's binary lists (its description is
// the file test's).
std::vector<std::size_t> ListStarts(const std::string& file, FaceFormat format) {
    std::vector<std::size_t> starts;
    auto add = [&](std::string_view text) {
        const std::size_t at = file.find(text);
        EXPECT_NE(at, std::string::npos) << text;
        if (at != std::string::npos) starts.push_back(at);
    };
    switch (format) {
        case FaceFormat::Mesh2:
            for (std::string_view list :
                 {"_Wire = union", "vertex_vectors", "normal_vectors", "uv_vectors", "face_indices"})
                add(list);
            break;
        case FaceFormat::Obj:
            for (std::string_view lines : {"\nv ", "\nvt ", "\nvn ", "\nf ", "\nl "}) add(lines);
            break;
        default: {
            std::uint32_t json = 0;
            std::memcpy(&json, file.data() + 12, 4);
            const std::size_t binary = 20 + json + 8;
            starts.push_back(binary);
            // The buffer views' offsets, in order, as the description states them.
            const std::string description = file.substr(20, json);
            for (std::size_t at = description.find("\"byteOffset\":"); at != std::string::npos;
                 at = description.find("\"byteOffset\":", at + 1)) {
                const std::size_t offset = std::stoull(description.substr(at + 13));
                if (offset > 0) starts.push_back(binary + offset);
            }
        }
    }
    return starts;
}

// The disk fills up in each list the file holds, each written by its own
// walk of the grid, on one thread and on several.
TEST_P(FormatFailure, FullDiskInEachListKeepsTheOldFile) {
    // Each list past the file's buffer of a megabyte, so that the disk
    // fills while that list is written.
    SetGrid(shape, 5, 40, 1, 120, 1);  // 400 x 240 cells
    if (GetParam() == FaceFormat::Gltf) SetGrid(shape, 5, 60, 1, 200, 1);
    std::filesystem::create_directory(folder / "probe");
    WriteOptions probe;
    probe.folder = folder / "probe";
    const std::string file = ReadWhole(WriteDome(shape, "", probe, GetParam()).path);
    std::filesystem::remove_all(folder / "probe");
    const std::vector<std::size_t> starts = ListStarts(file, GetParam());
    ASSERT_GE(starts.size(), 5u);
    std::vector<std::size_t> ends(starts.begin() + 1, starts.end());
    ends.push_back(file.size());
    for (std::size_t k = 0; k < starts.size(); ++k) ASSERT_GT(ends[k] - starts[k], std::size_t{1} << 20) << k;
    for (unsigned threads : {1u, 4u})
        for (std::size_t start : starts) {
            const long long budget = static_cast<long long>(start) + 1;
            const ScopedIoSeams full(FullDiskAfter(budget));
            ExpectFullDisk("list", budget, threads);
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
        const ScopedIoSeams full(FullDiskAfter(budget));
        ExpectFullDisk("file", budget);
    }
    const ScopedIoSeams enough(FullDiskAfter(static_cast<long long>(size)));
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
