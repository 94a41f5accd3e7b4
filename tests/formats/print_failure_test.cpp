// The print files fail as the others do: a full disk or a cancel leaves the
// previous file as it was and no temporary file behind.
#include <gtest/gtest.h>

#include "formats/dome_writer.h"
#include "io/file_error.h"
#include "tests/support/full_disk.h"
#include "tests/support/include_test_support.h"

using namespace cupolith;

namespace {

// Each TEST_P below runs once for each format given to INSTANTIATE_TEST_SUITE_P.
class PrintFailure : public ::testing::TestWithParam<FaceFormat> {
protected:
    // Has to be the name WriteDome gives the file, or the planted old file would not be the one at
    // risk.
    std::string TargetName() const { return GetParam() == FaceFormat::Stl ? "Dome.stl" : "Dome.3mf"; }
};

TEST_P(PrintFailure, FullDiskKeepsTheOldFile) {
    TempFolder folder;
    WriteFile(folder / TargetName(), "old");
    CDomeShape shape;
    WriteOptions options;
    options.folder = folder.path();
    // Set only after the old file is written, so the limit does not apply to that write.
    const ScopedIoSeams full(FullDiskAfter(1000));
    EXPECT_THROW(WriteDome(shape, "", options, GetParam()), FileError);
    EXPECT_EQ(ReadFile(folder / TargetName()), "old");
    // The exact list of entries also catches a temporary file left beside the target.
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{TargetName()});
}

TEST_P(PrintFailure, CancelKeepsTheOldFileAndProgressReachesTheTotal) {
    TempFolder folder;
    WriteFile(folder / TargetName(), "old");
    CDomeShape shape;
    WriteOptions options;
    options.folder = folder.path();
    // Returning false cancels: with a total of 100, 49 goes on and 50 stops.
    options.progress = [](std::uint64_t done, std::uint64_t total) { return done < total / 2; };
    EXPECT_THROW(WriteDome(shape, "", options, GetParam()), WriteCancelled);
    EXPECT_EQ(ReadFile(folder / TargetName()), "old");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{TargetName()});

    std::uint64_t last = 0, total = 0;
    options.progress = [&](std::uint64_t done, std::uint64_t all) {
        // Progress may repeat a value but not go back.
        EXPECT_GE(done, last);
        last = done;
        total = all;
        return true;
    };
    EXPECT_TRUE(WriteDome(shape, "", options, GetParam()).written);
    // Without this, a callback that is never called would pass the next check as 0 == 0.
    EXPECT_GT(total, 0u);
    EXPECT_EQ(last, total);
}

INSTANTIATE_TEST_SUITE_P(Formats, PrintFailure, ::testing::Values(FaceFormat::Stl, FaceFormat::ThreeMf),
                         [](const auto& info) {
                             // Wrapped in std::string so that == compares the text and not two
                             // pointers.
                             return std::string(FaceFormatName(info.param)) == "stl" ? "stl" : "threemf";
                         });

}  // namespace
