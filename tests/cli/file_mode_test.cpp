// Every file cupolith-cli writes, a real process each time, the picture by
// the real POV-Ray: a new file gets the mode the umask gives (not the
// temporary file's private 0600); a replaced one keeps its permission
// bits, its owner and group, and stays behind its symbolic link.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "tests/support/scoped_umask.h"

using namespace cupolith;

namespace {

// One kind of output. RunCase passes args to the program, and both tests then look for file in the
// work folder, so a case must name the file its options really lead to.
struct OutputCase {
    const char* what;
    std::vector<std::string> args;
    const char* file;
};

void PrintTo(const OutputCase& c, std::ostream* os) { *os << c.what; }

// Uses lstat, so a link would be reported as itself and not as its target. A failed call is
// recorded and returns the zeroed struct, and the caller goes on with mode 0.
struct stat Lstat(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

class FileModeTest : public CliTest, public ::testing::WithParamInterface<OutputCase> {
protected:
    ProcessResult RunCase() {
        // The picture's render folder apart from the work folder.
        std::filesystem::create_directories(logs.path() / "tmp");
        // The env command sets TMPDIR for the child alone; the test process keeps its own
        // environment.
        std::vector<std::string> args{"env", "TMPDIR=" + (logs.path() / "tmp").string(), kCli};
        args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
        return RunProcess(args, work(), logs.path(), kRenderBound);
    }
};

TEST_P(FileModeTest, ANewFileGetsTheModeTheUmaskGives) {
    for (mode_t mask : {022, 027}) {
        SCOPED_TRACE(mask);
        // The second mask needs a new file again, as a replaced one would keep the mode of the
        // first pass.
        std::filesystem::remove(work() / GetParam().file);
        const ScopedUmask scoped(mask);
        const ProcessResult result = RunCase();
        ASSERT_EQ(result.status, 0) << result.err;
        // 07777 drops the file type bits: 0666 gives 0644 under 022 and 0640 under 027.
        EXPECT_EQ(Lstat(work() / GetParam().file).st_mode & 07777, 0666 & ~mask);
    }
}

TEST_P(FileModeTest, AReplacedFileKeepsModeOwnerAndLink) {
    const ScopedUmask usual(022);
    std::filesystem::create_directory(work() / "store");
    const std::filesystem::path real = work() / "store" / "kept";
    WriteFile(real, "old");
    // 0640 is neither the 0644 a new file would get here nor a private 0600, so finding it later
    // proves it was kept.
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        // Giving a file away normally needs root, so other users skip just the owner checks. Two
        // different ids would show a swap.
        ASSERT_EQ(::chown(real.c_str(), 65534, 65533), 0);
    }
    std::filesystem::create_symlink("store/kept", work() / GetParam().file);

    const ProcessResult result = RunCase();
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(std::filesystem::is_symlink(work() / GetParam().file));
    EXPECT_EQ(std::filesystem::read_symlink(work() / GetParam().file), "store/kept");
    // Without new bytes the checks below would pass on an untouched file.
    EXPECT_NE(ReadFile(real), "old");
    const struct stat st = Lstat(real);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(st.st_uid, 65534u);
        EXPECT_EQ(st.st_gid, 65533u);
    }
    std::vector<std::string> store;
    for (const auto& entry : std::filesystem::directory_iterator(work() / "store"))
        store.push_back(entry.path().filename().string());
    // A temporary file left beside the target would show up here.
    EXPECT_EQ(store, std::vector<std::string>{"kept"});
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, FileModeTest,
    ::testing::Values(OutputCase{"include file", {}, "Dome.INC"},
                      OutputCase{"mesh2 include file", {"--format", "mesh2", "--smooth"}, "Dome.INC"},
                      OutputCase{"OBJ file", {"--format", "obj", "--smooth"}, "Dome.obj"},
                      OutputCase{"parameter file", {"--no-include", "--save", "x.DOM"}, "x.DOM"},
                      OutputCase{"picture", {"--no-include", "--render", "x.png", "--size", "16x16"}, "x.png"}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

}  // namespace
