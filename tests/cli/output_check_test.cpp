// What cupolith-cli checks before it writes anything, and at its end: the
// files it is asked to write are apart and replaceable, the temporary
// folder of a render can take it, the longest name the file system takes
// is written, and standard output took what was printed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <functional>
#include <string>
#include <vector>

#include "cli_fixture.h"

using namespace cupolith;

namespace {

// The line feed belongs to the returned text, so comparing it with a run's whole standard error
// also proves that nothing else was printed. Callers pass the message without the program's prefix
// and without its own line feed.
std::string Error(const std::string& message) { return "cupolith-cli: " + message + "\n"; }

// One command line whose outputs meet in a single file. What `prepare` makes in the work folder is
// in place before the entries are first listed, so it does not count as written by the run.
struct ApartCase {
    const char* what;
    std::function<void(const std::filesystem::path& work)> prepare;
    std::vector<std::string> args;
    std::string message;
};

// GoogleTest finds this overload through the argument's namespace and names a failing case by its
// words; without it the struct would be printed as raw bytes.
void PrintTo(const ApartCase& c, std::ostream* os) { *os << c.what; }

class CliOutputsApartTest : public CliTest, public ::testing::WithParamInterface<ApartCase> {};

// Refused as a bad command line, before anything is written.
TEST_P(CliOutputsApartTest, OneFileForTwoOutputsIsAUsageError) {
    const ApartCase& c = GetParam();
    c.prepare(work());
    // Taken after `prepare`, so a folder or link made there stands in both lists and a difference
    // can come from the run alone.
    const std::vector<std::string> before = WorkEntries();
    const ProcessResult result = Run(c.args);
    // Status 2 marks a line that cannot be obeyed as given; the tests below expect 1 where the
    // file system refuses.
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, Error(c.message));
    EXPECT_EQ(WorkEntries(), before);
}

// Cases that need nothing in the work folder pass this, because calling an empty std::function
// would throw std::bad_function_call.
void Nothing(const std::filesystem::path&) {}

// Comparing the typed strings would miss several of these. "./missing/../Dome.INC" passes through
// a folder that does not exist, x.DOM is a link to a file not yet written, and the name "a b"
// turns into a_b.INC in another folder. The message still quotes the path as it was typed.
INSTANTIATE_TEST_SUITE_P(
    Outputs, CliOutputsApartTest,
    ::testing::Values(
        ApartCase{"save as the include file",
                  Nothing,
                  {"--save", "Dome.INC"},
                  "--save \"Dome.INC\" is the include file of this run: one file cannot hold both"},
        ApartCase{"save through another spelling",
                  Nothing,
                  {"--save", "./missing/../Dome.INC"},
                  "--save \"./missing/../Dome.INC\" is the include file of this run: one file cannot hold both"},
        ApartCase{"save into the output folder",
                  [](const std::filesystem::path& w) { std::filesystem::create_directory(w / "out"); },
                  {"--output-dir", "out", "--name", "a b", "--save", "out/a_b.INC"},
                  "--save \"out/a_b.INC\" is the include file of this run: one file cannot hold both"},
        ApartCase{"save through a link",
                  [](const std::filesystem::path& w) { std::filesystem::create_symlink("Dome.INC", w / "x.DOM"); },
                  {"--save", "x.DOM"},
                  "--save \"x.DOM\" is the include file of this run: one file cannot hold both"},
        ApartCase{"save as the OBJ",
                  Nothing,
                  {"--format", "obj", "--save", "Dome.obj"},
                  "--save \"Dome.obj\" is the include file of this run: one file cannot hold both"},
        ApartCase{"render as the include file",
                  Nothing,
                  {"--povray", "/bin/true", "--render", "Dome.INC"},
                  "--render \"Dome.INC\" is the include file of this run: one file cannot hold both"},
        ApartCase{"render as the saved file",
                  Nothing,
                  {"--no-include", "--povray", "/bin/true", "--save", "x.png", "--render", "x.png"},
                  "--render \"x.png\" is --save of this run: one file cannot hold both"}),
    [](const auto& info) {
        // GoogleTest takes letters, digits and underscores in a case name, so "save as the OBJ"
        // becomes save_as_the_OBJ. Two descriptions must not turn into the same name, or the suite
        // is refused at registration.
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// Without the include file, its name is free for the parameter file.
TEST_F(CliTest, NoIncludeLeavesItsNameFree) {
    const ProcessResult result = Run({"--no-include", "--save", "Dome.INC"});
    EXPECT_EQ(result.status, 0) << result.err;
    // One line feed for the empty name and a block of 136 bytes: the parameter file stands there,
    // not the include text.
    EXPECT_EQ(ReadFile(work() / "Dome.INC").size(), 137u);
}

// `kind` is the wording expected in the message, `type` the S_IFMT bits that the node must still
// have after the run.
struct NodeCase {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* kind;
    mode_t type;
    std::vector<std::string> option;  // before the node's path
};

void PrintTo(const NodeCase& c, std::ostream* os) { *os << c.what; }

class CliNotAFileTest : public CliTest, public ::testing::WithParamInterface<NodeCase> {};

// As root, a write over /dev/full once made it a regular file: a node of
// the test's own stands for it here.
TEST_P(CliNotAFileTest, IsRefusedBeforeAnythingIsWritten) {
    const NodeCase& c = GetParam();
    c.make(work() / "node");
    if (HasFatalFailure()) GTEST_SKIP() << "cannot make a " << c.what << " here";
    // The node's path has to come last, since the final word of `option`, --save or --render,
    // takes the next argument as its value.
    std::vector<std::string> args = c.option;
    args.push_back("node");
    const ProcessResult result = Run(args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, Error(std::string("Cannot write \"node\": it is ") + c.kind + ", not a regular file"));
    // Dome.INC is missing from the list although these lines do not turn it off, so the node was
    // checked ahead of the include file.
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{"node"});
    struct stat st {};
    // lstat describes the entry itself without opening it. A link put in the node's place would
    // show as a link, and a FIFO without a partner cannot block the test.
    ASSERT_EQ(::lstat((work() / "node").c_str(), &st), 0);
    // The mask drops the permission bits, which depend on the umask of the test process.
    EXPECT_EQ(st.st_mode & S_IFMT, c.type);
}

// On Linux, character device 1, 7 is the one behind /dev/full. Making a device node needs a
// privilege that ordinary users lack.
void MakeDevice(const std::filesystem::path& p) { ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0); }
// Nobody reads from this FIFO, so a plain open for writing would wait without end instead of
// failing.
void MakeFifo(const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }
void MakeFolder(const std::filesystem::path& p) { std::filesystem::create_directory(p); }

INSTANTIATE_TEST_SUITE_P(
    Nodes, CliNotAFileTest,
    ::testing::Values(
        NodeCase{"save to a device", MakeDevice, "a character device", S_IFCHR, {"--save"}},
        NodeCase{"save to a FIFO", MakeFifo, "a FIFO", S_IFIFO, {"--save"}},
        NodeCase{"save to a folder", MakeFolder, "a directory", S_IFDIR, {"--save"}},
        NodeCase{
            "render to a device", MakeDevice, "a character device", S_IFCHR, {"--povray", "/bin/true", "--render"}},
        NodeCase{"render to a FIFO", MakeFifo, "a FIFO", S_IFIFO, {"--povray", "/bin/true", "--render"}}),
    [](const auto& info) {
        std::string name = info.param.what;
        for (char& c : name)
            if (c == ' ') c = '_';
        return name;
    });

// NAME.INC of 255 bytes, the file system's limit, is written; one more is
// the file system's refusal.
TEST_F(CliTest, TheLongestNameTheFileSystemTakesIsWritten) {
    // 251 letters and the four characters of ".INC" make 255; the second run's 252 letters make
    // 256.
    const ProcessResult fits = Run({"--name", std::string(251, 'n')});
    EXPECT_EQ(fits.status, 0) << fits.err;
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{std::string(251, 'n') + ".INC"});
    const ProcessResult longer = Run({"--name", std::string(252, 'n')});
    EXPECT_EQ(longer.status, 1);
    // The user typed a name and no path here, so the message gives the full path that was built
    // from it.
    EXPECT_EQ(longer.err, Error("Cannot write \"" + (work() / (std::string(252, 'n') + ".INC")).string() +
                                "\": File name too long"));
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{std::string(251, 'n') + ".INC"});
}

// Standard output on a full disk: what was printed did not arrive.
TEST_F(CliTest, AFailedStandardOutputEndsWithStatusOne) {
    // Without options the program writes Dome.INC and prints its path; the other three lines just
    // print.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{kCli}, {kCli, "--list"}, {kCli, "--version"}, {kCli, "--help"}}) {
        SCOPED_TRACE(args.back());
        // Opening /dev/full succeeds and writing to it fails with ENOSPC. Short output may wait in
        // a buffer, so the failure may not show until that buffer is flushed.
        const ChildOutput full{"/dev/full", logs.path() / "stderr"};
        const int status = WaitForProcess(StartProcess(args, work(), full));
        EXPECT_EQ(status, 1);
        EXPECT_EQ(ReadFile(full.err), Error("cannot write to standard output: No space left on device"));
    }
    // The file itself was written whole; only its report was lost.
    CDomeShape shape;
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), LibraryFile(shape));
}

// The temporary folder a render works in is checked as POV-Ray is, before
// anything is written.
TEST_F(CliTest, ATemporaryFolderThatIsNoFolderStopsARenderBeforeAnythingIsWritten) {
    // The plain file lies in the logs folder, which leaves the work folder empty for the check at
    // the end of the loop.
    WriteFile(logs.path() / "plain", "x");
    for (const std::filesystem::path& temporary : {logs.path() / "missing", logs.path() / "plain"}) {
        SCOPED_TRACE(temporary.string());
        // env sets TMPDIR for the child alone, and the test process keeps its own environment.
        const ProcessResult result =
            RunProcess({"env", "TMPDIR=" + temporary.string(), kCli, "--povray", "/bin/true", "--render", "x.png"},
                       work(), logs.path());
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err,
                  Error("--render: the temporary folder \"" + temporary.string() + "\" (TMPDIR) is not a folder"));
        EXPECT_TRUE(WorkEntries().empty());
    }
}

// An empty TMPDIR names no folder: it is taken as unset, and the render
// works in /tmp. The stand-in for POV-Ray tells where it ran, then fails.
TEST_F(CliTest, AnEmptyTemporaryFolderVariableMeansUnset) {
    const std::filesystem::path ranIn = logs.path() / "ran-in";
    const std::filesystem::path povray = logs.path() / "povray";
    // The single quotes keep a path with spaces in one piece. Status 3 makes the render fail after
    // the script has noted its folder.
    WriteFile(povray, "#!/bin/sh\npwd > '" + ranIn.string() + "'\nexit 3\n");
    ::chmod(povray.c_str(), 0755);
    std::vector<ProcessResult> results;
    // First TMPDIR is set but empty, then env removes it with -u; the outcomes are compared after
    // the loop.
    for (const std::vector<std::string>& variable :
         {std::vector<std::string>{"TMPDIR="}, std::vector<std::string>{"-u", "TMPDIR"}}) {
        SCOPED_TRACE(variable.back());
        // Otherwise the second round could read the first round's note and pass without the script
        // having run.
        std::filesystem::remove(ranIn);
        std::vector<std::string> args{"env"};
        args.insert(args.end(), variable.begin(), variable.end());
        args.insert(args.end(), {kCli, "--povray", povray.string(), "--no-include", "--render", "x.png"});
        results.push_back(RunProcess(args, work(), logs.path()));
        EXPECT_EQ(results.back().err.find("TMPDIR"), std::string::npos) << results.back().err;
        std::string folder = ReadFile(ranIn);
        if (folder.ends_with('\n')) folder.pop_back();
        // The parent is compared because the render's folder under /tmp has a name that the test
        // cannot know beforehand.
        EXPECT_EQ(std::filesystem::path(folder).parent_path(), "/tmp") << folder;
        EXPECT_TRUE(WorkEntries().empty());
    }
    EXPECT_EQ(results[0].status, results[1].status);
    EXPECT_NE(results[0].status, 0);  // the stand-in drew nothing
    EXPECT_EQ(results[0].err, results[1].err);
}

TEST_F(CliTest, ATemporaryFolderTooSmallOrReadOnlyStopsARenderBeforeAnythingIsWritten) {
    // The mount point lies in the work folder, so the script's closing ls must list this one
    // entry.
    const std::filesystem::path disk = work() / "disk";
    // $1 is the mount point and $2 the program. The statuses and the listing go to standard error,
    // where they fall in order between the program's own messages. Status 99 marks a failed mount,
    // apart from the program's 1 and 2.
    const std::string script =
        "mount -t tmpfs -o size=64k tmpfs \"$1\" || exit 99\n"
        "TMPDIR=\"$1\" \"$2\" --povray /bin/true --render x.png\n"
        "echo \"status $?\" >&2\n"
        "mount -o remount,ro \"$1\" || exit 99\n"
        "TMPDIR=\"$1\" \"$2\" --povray /bin/true --render x.png\n"
        "echo \"status $?\" >&2\n"
        "ls -A >&2\n";
    const MountRun run =
        RunOnOwnMount(script, disk, "the render's temporary folder must be a disk too small, then a read-only one");
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    const std::string folder = "\"" + disk.string() + "\" (TMPDIR)";
    const std::vector<std::string> lines = SplitLines(run.result.err);
    // Fatal, because the checks below index up to lines[4].
    ASSERT_EQ(lines.size(), 5u) << run.result.err;
    // 64k is 64 x 1024 = 65536 bytes. Just the start is compared, which leaves the size of the
    // estimate open.
    EXPECT_TRUE(lines[0].starts_with("cupolith-cli: --render: the temporary folder " + folder +
                                     " has 65536 bytes free, "
                                     "and the render may take up to "))
        << lines[0];
    EXPECT_EQ(lines[1], "status 1");
    // The disk is still as small as before, yet the read-only refusal is the one expected, so it
    // goes before the lack of space.
    EXPECT_EQ(lines[2],
              "cupolith-cli: --render: cannot write in the temporary folder " + folder + ": Read-only file system");
    EXPECT_EQ(lines[3], "status 1");
    EXPECT_EQ(lines[4], "disk");  // no include file, no picture
}

}  // namespace
