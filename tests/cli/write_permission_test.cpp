// cupolith-cli run by an unprivileged user (setpriv) in a folder of his
// own: a file there that he may not write (root's, read-only or private)
// is refused as `>` refuses it, in every format, the parameter file and the
// picture alike, and left as it was; one he may write is replaced.
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "cli_fixture.h"
#include "formats/face_format.h"

using namespace cupolith;

namespace {

// Runs the program as nobody over a file already standing at the output's name, then compares that
// file and its folder with what was there before. Each kind of output is a test parameter, and its
// test goes through kTargets in one work folder, so files of earlier targets are still there for
// later ones. SetUp needs root to hand that folder to nobody, and skips where the user, the group
// or setpriv is lacking. Since nobody owns the folder, he could delete or rename over root's file
// in it, so a refusal has to rest on the file's own permissions.
struct PermissionOutput {
    std::string what;
    std::vector<std::string> args;  // before --name NAME
    std::string extension;
};

void PrintTo(const PermissionOutput& c, std::ostream* os) { *os << c.what; }

std::vector<PermissionOutput> PermissionOutputs() {
    std::vector<PermissionOutput> cases;
    for (const FaceFormatEntry& format : FaceFormats())
        cases.push_back({std::string(format.name) + " file",
                         {"--format", std::string(format.name)},
                         std::string(format.extension)});
    // The "@" marks where the target's name goes: for RO the test turns "@.DOM" into "RO.DOM". The
    // face formats have no such argument, and their file is expected under the --name value.
    cases.push_back({"parameter file", {"--no-include", "--save", "@.DOM"}, ".DOM"});
    cases.push_back({"picture", {"--no-include", "--render", "@.png", "--size", "16x16"}, ".png"});
    return cases;
}

// The file the run is asked to replace, its owner and its mode.
struct PermissionTarget {
    // Both the --name value and the stem of the file, as in "RO" + ".DOM".
    const char* name;
    bool users;  // the user's own, else root's
    mode_t mode;
    bool replaced;
};

constexpr PermissionTarget kTargets[] = {
    {"RO", false, 0444, false},
    {"P", false, 0600, false},
    {"MINE", true, 0644, true},
};

struct stat StatusOf(const std::filesystem::path& path) {
    struct stat st {};
    // EXPECT, because ASSERT cannot be used in a function that returns a value; after a failure
    // the zeroed status is returned.
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

class WritePermissionTest : public CliTest, public ::testing::WithParamInterface<PermissionOutput> {
protected:
    void SetUp() override {
        if (::geteuid() != 0) GTEST_SKIP() << "only root can run the program as another user";
        const passwd* nobody = ::getpwnam("nobody");
        const group* nogroup = ::getgrnam("nogroup");
        if (nobody == nullptr || nogroup == nullptr) GTEST_SKIP() << "no user nobody or group nogroup here";
        m_uid = nobody->pw_uid;
        m_gid = nogroup->gr_gid;
        // The user reaches his folder and the render folder through ours.
        ASSERT_EQ(::chmod(logs.path().c_str(), 0711), 0);
        ASSERT_EQ(::chown(work().c_str(), m_uid, m_gid), 0);
        std::filesystem::create_directory(logs.path() / "tmp");
        ASSERT_EQ(::chown((logs.path() / "tmp").c_str(), m_uid, m_gid), 0);
        const ProcessResult probe = RunAsUser({kCli, "--version"});
        // A status of 127 with nothing on stderr is taken as setpriv missing; a 127 that brings a
        // message falls through to the next skip, which shows it.
        if (probe.status == 127 && probe.err.empty()) GTEST_SKIP() << "setpriv is not installed";
        if (probe.status != 0) GTEST_SKIP() << "cannot run " << kCli << " as nobody with setpriv: " << probe.err;
    }

    ProcessResult RunAsUser(std::vector<std::string> command) {
        // Root's supplementary groups are dropped too, as they could still grant access to root's
        // files. TMPDIR points to the folder SetUp gave to the user.
        std::vector<std::string> argv{"setpriv",
                                      "--reuid=nobody",
                                      "--regid=nogroup",
                                      "--clear-groups",
                                      "env",
                                      "TMPDIR=" + (logs.path() / "tmp").string()};
        argv.insert(argv.end(), command.begin(), command.end());
        return RunProcess(argv, work(), logs.path(), kRenderBound);
    }

    uid_t m_uid = 0;
    gid_t m_gid = 0;
};

TEST_P(WritePermissionTest, AFileTheUserMayNotWriteIsRefusedAndKept) {
    for (const PermissionTarget& target : kTargets) {
        SCOPED_TRACE(target.name);
        const std::string fileName = target.name + GetParam().extension;
        const std::filesystem::path file = work() / fileName;
        WriteFile(file, "old");
        if (target.users) {
            ASSERT_EQ(::chown(file.c_str(), m_uid, m_gid), 0);
        }
        ASSERT_EQ(::chmod(file.c_str(), target.mode), 0);
        const struct stat before = StatusOf(file);

        std::vector<std::string> command{kCli};
        for (const std::string& arg : GetParam().args)
            command.push_back(arg == "@" + GetParam().extension ? fileName : arg);
        command.insert(command.end(), {"--name", target.name});
        const ProcessResult result = RunAsUser(command);

        const struct stat after = StatusOf(file);
        if (target.replaced) {
            EXPECT_EQ(result.status, 0) << result.err;
            EXPECT_NE(ReadFile(file), "old");
        } else {
            EXPECT_EQ(result.status, 1) << result.out;
            EXPECT_EQ(result.err, "cupolith-cli: Cannot write \"" +
                                      (GetParam().args[0] == "--format" ? file.string() : fileName) +
                                      "\": Permission denied\n");
            EXPECT_EQ(result.out, "");
            // Compared as a bool, which keeps a picture's bytes out of the failure message.
            EXPECT_TRUE(ReadFile(file) == "old") << "the file was replaced";
            // The same inode rules out a new file renamed into place with the old text.
            EXPECT_EQ(after.st_ino, before.st_ino);
            EXPECT_EQ(after.st_uid, 0u);
        }
        // Holds for the replaced file as well: MINE must still be 0644 afterwards.
        EXPECT_EQ(after.st_mode & 07777, target.mode);
        // One file per target so far, so the count is the target's index plus one: two for P at
        // index 1. A leftover temporary file would raise it.
        EXPECT_EQ(WorkEntries().size(), static_cast<std::size_t>(&target - kTargets + 1));
    }
}

INSTANTIATE_TEST_SUITE_P(Outputs, WritePermissionTest, ::testing::ValuesIn(PermissionOutputs()), [](const auto& info) {
    std::string name = info.param.what;
    // GoogleTest takes only letters, digits and underscores in these names, so "parameter file"
    // becomes "parameter_file".
    for (char& c : name)
        if (c == ' ') c = '_';
    return name;
});

}  // namespace
