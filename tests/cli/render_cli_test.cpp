// cupolith-cli --render: a PNG of the final dome by the real POV-Ray, in
// the window's Render scene, beside the include file; bad sizes and a
// missing or failing POV-Ray end the run cleanly with a clear line.
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>

#include <cstdint>
#include <optional>

#include "cli_fixture.h"
#include "io/atomic_file.h"
#include "render/render_folder.h"
#include "render/render_room.h"
#include "tests/support/other_process.h"

using namespace cupolith;

namespace {

// An environment variable set, or unset for nullopt, for one scope: the
// child process inherits it.
class ScopedVariable {
public:
    // The name is kept as a pointer, not copied, so it must outlive the object; the callers here
    // pass string literals. An empty string still sets the variable, while nullopt removes it.
    ScopedVariable(const char* name, std::optional<std::string> value) : m_name(name) {
        // The old value is copied into a string first, because the pointer from getenv may no
        // longer be valid after setenv or unsetenv.
        if (const char* old = ::getenv(name)) m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // Puts back what the constructor found, including the case of no variable at all. Scopes nest:
    // a test's own CUPOLITH_POVRAY ends before the fixture's, so each one restores the state it
    // met.
    ~ScopedVariable() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    // A copy would restore the variable a second time, at the end of some other scope.
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

struct PngSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// Reads four bytes, most significant first, as PNG stores its numbers: 00 00 02 80 gives 2 * 256 +
// 128 = 640. The caller must make sure that at + 4 does not pass the end.
std::uint32_t BigEndian(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    // Without the cast, a byte of 0x80 or more would be negative where char is signed, and its
    // sign bits would overwrite the higher bytes.
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// The size in the header of a PNG file; nothing when it is not one.
std::optional<PngSize> PngHeader(const std::string& bytes) {
    static const std::string kSignature("\x89PNG\r\n\x1a\n", 8);
    // 33 bytes are the 8 of the signature and a whole IHDR chunk: 4 of length, 4 of type, 13 of
    // data and 4 of checksum. The check also keeps the reads below within the string.
    if (bytes.size() < 33 || bytes.compare(0, 8, kSignature) != 0 || bytes.compare(12, 4, "IHDR") != 0)
        return std::nullopt;
    // The IHDR data starts at 8 + 4 + 4 = 16, with the width first and the height four bytes
    // later.
    return PngSize{BigEndian(bytes, 16), BigEndian(bytes, 20)};
}

// The compressed pixels: the IDAT chunks, without the chunks that hold the
// time of the render.
std::string PngPixels(const std::string& bytes) {
    std::string pixels;
    // Starts after the signature and steps from chunk to chunk. Each has 12 bytes around its data
    // (length, type, checksum), so an IHDR of 13 bytes at 8 leads to the next chunk at 8 + 12 + 13
    // = 33.
    for (std::size_t at = 8; at + 12 <= bytes.size();) {
        const std::size_t length = BigEndian(bytes, at);
        // A chunk that claims more data than the file has ends the walk; what was gathered before
        // it is still returned.
        if (at + 12 + length > bytes.size()) break;
        if (bytes.compare(at + 4, 4, "IDAT") == 0) pixels += bytes.substr(at + 8, length);
        at += 12 + length;
    }
    return pixels;
}

// Runs in a controlled environment: TMPDIR points into the logs folder and CUPOLITH_POVRAY is
// unset, so a setting on the developer's machine can't choose the program. The base class is built
// first and destroyed last, so its folders are there for as long as the variables point at them.
class RenderCli : public CliTest {
protected:
    // POV-Ray's render folders go here, so that a test sees what is left.
    RenderCli() : m_tmp("TMPDIR", (logs.path() / "tmp").string()) {
        // The folder has to exist before the first run, and RenderFoldersGone would throw without
        // it.
        std::filesystem::create_directory(logs.path() / "tmp");
    }
    bool RenderFoldersGone() const { return std::filesystem::is_empty(logs.path() / "tmp"); }

    // A stand-in for POV-Ray, outside the work folder.
    std::string Script(const std::string& name, const std::string& body) {
        const std::filesystem::path path = logs.path() / name;
        WriteFile(path, "#!/bin/sh\n" + body);
        ::chmod(path.c_str(), 0755);
        return path.string();
    }

    ScopedVariable m_tmp;
    ScopedVariable m_setting{"CUPOLITH_POVRAY", std::nullopt};
};

TEST_F(RenderCli, RendersTheDomeBesideItsIncludeFile) {
    const ProcessResult result = Run({"--render", "dome.png"});
    ASSERT_EQ(result.status, 0) << result.err;
    const std::optional<PngSize> size = PngHeader(ReadFile(work() / "dome.png"));
    ASSERT_TRUE(size) << "not a PNG";
    // No --size was given, so this is the default size.
    EXPECT_EQ(size->width, 640u);
    EXPECT_EQ(size->height, 480u);
    EXPECT_GT(std::filesystem::file_size(work() / "dome.png"), 5000u);  // a picture, not a blank
    // The include file is written as ever, and both paths are printed.
    CDomeShape shape;
    // A default CDomeShape stands for a run without shape options, so the file must match the
    // library's own text byte for byte.
    EXPECT_EQ(ReadFile(work() / "Dome.INC"), LibraryFile(shape));
    EXPECT_EQ(result.out, (work() / "Dome.INC").string() + "\n" + (work() / "dome.png").string() + "\n");
    // The full list is compared, so a leftover temporary file would fail the test as well.
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"Dome.INC", "dome.png"}));
    EXPECT_TRUE(RenderFoldersGone());
}

TEST_F(RenderCli, WorksWithTheOtherOptions) {
    const ProcessResult star = Run({"--name", "Star", "--base", "Etoile", "--twist", "45", "--render", "star.png",
                                    "--size", "96x64", "--no-include", "--save", "star.DOM"});
    ASSERT_EQ(star.status, 0) << star.err;
    const std::optional<PngSize> size = PngHeader(ReadFile(work() / "star.png"));
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 96u);
    EXPECT_EQ(size->height, 64u);
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"star.DOM", "star.png"}));

    // The picture is of the dome: the saved star, loaded and rendered
    // again, gives the same picture; the default dome another.
    ASSERT_EQ(Run({"--load", "star.DOM", "--render", "again.png", "--size", "96x64", "--no-include"}).status, 0);
    ASSERT_EQ(Run({"--render", "plain.png", "--size", "96x64", "--no-include"}).status, 0);
    const std::string starPixels = PngPixels(ReadFile(work() / "star.png"));
    EXPECT_FALSE(starPixels.empty());
    EXPECT_TRUE(PngPixels(ReadFile(work() / "again.png")) == starPixels);
    EXPECT_FALSE(PngPixels(ReadFile(work() / "plain.png")) == starPixels);
    EXPECT_TRUE(RenderFoldersGone());
}

TEST_F(RenderCli, BadSizesAreRefusedByName) {
    struct Line {
        std::vector<std::string> args;
        std::string named;  // the option the message names
    };
    // Covers a missing height, a zero, a side that is too large, a third number, a word, a
    // negative number and a missing value. The = form keeps the leading minus attached to --size;
    // the last two lines give options that make no sense without --render.
    const std::vector<Line> lines = {
        {{"--render", "a.png", "--size", "640"}, "--size"},
        {{"--render", "a.png", "--size", "0x480"}, "--size"},
        {{"--render", "a.png", "--size", "8193x100"}, "--size"},
        {{"--render", "a.png", "--size", "640x480x2"}, "--size"},
        {{"--render", "a.png", "--size", "wide"}, "--size"},
        {{"--render", "a.png", "--size=-640x480"}, "--size"},
        {{"--render", "a.png", "--size"}, "--size"},
        {{"--render", ""}, "--render"},
        {{"--size", "640x480"}, "--size"},     // no picture to size
        {{"--povray", "povray"}, "--povray"},  // no picture to make
    };
    for (const Line& line : lines) {
        const ProcessResult result = Run(line.args);
        const std::string shown = line.args.back();
        // Status 2 marks a command line that is refused; the runs in this file that fail for other
        // reasons end with 1.
        EXPECT_EQ(result.status, 2) << shown;
        // rfind with position 0 can match only at the very start, so this tests that the message
        // begins with the program and the option.
        EXPECT_EQ(result.err.rfind("cupolith-cli: " + line.named, 0), 0u) << result.err;
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
        EXPECT_TRUE(WorkEntries().empty()) << shown;
    }
}

TEST_F(RenderCli, WithoutPovRayNothingIsWritten) {
    {
        ScopedVariable path("PATH", "");
        // --save is asked for too, so that the check at the end shows that neither the dome file
        // nor the include file was written.
        const ProcessResult result = Run({"--render", "a.png", "--save", "a.DOM"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("POV-Ray was not found"), std::string::npos) << result.err;
        EXPECT_NE(result.err.find("PATH"), std::string::npos) << result.err;
    }
    {
        const ProcessResult result = Run({"--render", "a.png", "--povray", "/no/such/povray"});
        EXPECT_EQ(result.status, 1);
        // The message has to quote the path and say where it came from, here the option and in the
        // next case the variable.
        EXPECT_NE(result.err.find("\"/no/such/povray\" (--povray)"), std::string::npos) << result.err;
    }
    {
        ScopedVariable setting("CUPOLITH_POVRAY", "/no/such/povray");
        const ProcessResult result = Run({"--render", "a.png"});
        EXPECT_EQ(result.status, 1);
        EXPECT_NE(result.err.find("\"/no/such/povray\" (CUPOLITH_POVRAY)"), std::string::npos) << result.err;
    }
    // Holds for all three runs: a program that can't be found is noticed before Dome.INC is
    // written, unlike one that starts and then fails, which leaves Dome.INC in place.
    EXPECT_TRUE(WorkEntries().empty());
}

TEST_F(RenderCli, PovRaysFailureIsToldAndThePreviousPictureKept) {
    WriteFile(work() / "a.png", "the previous picture");
    // Complains on stderr and exits with 3, so the test can look for both the number and the text
    // in the message.
    const std::string failing =
        Script("failing-povray", "echo \"File 'cupolith_scene.pov' line 3: Parse Error: something odd\" >&2\nexit 3\n");
    const ProcessResult result = Run({"--render", "a.png", "--povray", failing});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("exit status 3"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("Parse Error: something odd"), std::string::npos) << result.err;
    EXPECT_EQ(ReadFile(work() / "a.png"), "the previous picture");
    // The include file is kept although the render failed; the picture is the old one, as checked
    // above.
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"Dome.INC", "a.png"}));
    EXPECT_TRUE(RenderFoldersGone());

    // The environment variable names the program as well.
    ScopedVariable setting("CUPOLITH_POVRAY", failing);
    // Run without --povray, so the program can come only from the variable; the failing script
    // gives status 1 again.
    EXPECT_EQ(Run({"--render", "a.png", "--no-include"}).status, 1);
    EXPECT_EQ(ReadFile(work() / "a.png"), "the previous picture");
}

TEST_F(RenderCli, APictureFolderThatIsNotThereIsToldBeforeAnythingIsWritten) {
    WriteFile(work() / "plain-file", "not a folder");
    // The first folder does not exist and the second is a regular file; both must be told in the
    // same words.
    for (const std::string picture : {"no-such-folder/a.png", "plain-file/a.png"}) {
        const ProcessResult result = Run({"--render", picture, "--save", "a.DOM"});
        EXPECT_EQ(result.status, 1) << picture;
        EXPECT_NE(result.err.find("is not a folder"), std::string::npos) << result.err;
        EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"plain-file"})) << picture;
    }
}

TEST_F(RenderCli, NothingToRenderIsAFailure) {
    // With both the faces and the wires switched off, there is nothing left to draw.
    const ProcessResult result = Run({"--render", "a.png", "--no-face", "--no-wire"});
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("nothing to render"), std::string::npos) << result.err;
    EXPECT_TRUE(WorkEntries().empty());
}

TEST_F(RenderCli, APictureThatIsNotThePngAskedForIsAFailure) {
    // Exiting 0 proves nothing: the picture must be a PNG of --size.
    const std::filesystem::path small = logs / "small.png";
    // A real PNG made in the logs folder. The "another size" case copies it, so that case is
    // refused for its 16 x 16 pixels and not for its format.
    ASSERT_EQ(Run({"--render", small.string(), "--size", "16x16", "--no-include"}).status, 0);
    struct Case {
        std::string what;
        std::string body;
        std::string said;
    };
    // The bodies write to a relative path, so they count on being started in the render folder
    // under the file name that cupolith-cli expects. An empty body leaves just the exit 0 added
    // below.
    const Case cases[] = {
        {"garbage", "echo garbage > cupolith_render.png\n", "is not a PNG of 32 x 24 pixels"},
        {"another size", "cp '" + small.string() + "' cupolith_render.png\n", "is not a PNG of 32 x 24 pixels"},
        {"nothing", "", "POV-Ray finished but wrote no picture"},
    };
    for (const Case& c : cases) {
        // Written anew for each case, so that one case replacing the picture can't spoil the check
        // of the next.
        WriteFile(work() / "a.png", "the previous picture");
        // The distance from the start of the array is the index, giving povray-0, povray-1 and
        // povray-2. This needs c to be a reference into cases, not a copy.
        const std::string povray = Script("povray-" + std::to_string(&c - cases), c.body + "exit 0\n");
        const ProcessResult result = Run({"--render", "a.png", "--size", "32x24", "--no-include", "--povray", povray});
        EXPECT_EQ(result.status, 1) << c.what;
        EXPECT_NE(result.err.find(c.said), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(result.err.find("exit status"), std::string::npos) << c.what << ": " << result.err;
        EXPECT_EQ(ReadFile(work() / "a.png"), "the previous picture") << c.what;
        EXPECT_TRUE(RenderFoldersGone()) << c.what;
    }
    const ProcessResult truePovray = Run({"--render", "a.png", "--no-include", "--povray", "/bin/true"});
    EXPECT_EQ(truePovray.status, 1);
    // The whole of stderr is compared: with no output from the program, no excerpt may follow the
    // message.
    EXPECT_EQ(truePovray.err, "cupolith-cli: POV-Ray finished but wrote no picture\n");
}

TEST_F(RenderCli, TheExcerptStartsAtPovRaysErrorsNotItsBanner) {
    // What POV-Ray 3.7 prints before a parse error, "Fatal Stream" and all.
    const std::string failing = Script("failing-povray",
                                       "cat >&2 <<'EOF'\n"
                                       "Persistence of Vision(tm) Ray Tracer Version 3.7.0.10.unofficial\n"
                                       "Information Output Options\n"
                                       "  Debug Stream to console.........On \n"
                                       "  Fatal Stream to console.........On \n"
                                       "  Render Stream to console........On \n"
                                       "==== [Parsing...] ==========================================\n"
                                       "File 'cupolith_scene.pov' line 3: Parse Error: No matching } in 'pigment',\n"
                                       " undeclared identifier 'colr' found instead\n"
                                       "Fatal error in parser: Cannot parse input.\n"
                                       "Render failed\n"
                                       "EOF\n"
                                       "exit 1\n");
    const ProcessResult result = Run({"--render", "a.png", "--no-include", "--povray", failing});
    EXPECT_EQ(result.status, 1);
    // Compared in full: the banner is dropped although it has a "Fatal Stream" line, and
    // everything from the parse error on is kept, including the continuation line that starts with
    // a space.
    EXPECT_EQ(result.err,
              "cupolith-cli: POV-Ray made no picture (exit status 1):\n"
              "File 'cupolith_scene.pov' line 3: Parse Error: No matching } in 'pigment',\n"
              " undeclared identifier 'colr' found instead\n"
              "Fatal error in parser: Cannot parse input.\n"
              "Render failed\n");
}

TEST_F(RenderCli, RenderWithoutTheIncludeFileIsNoNothingToWrite) {
    const ProcessResult result = Run({"--render", "a.png", "--size", "16x16", "--no-include"});
    EXPECT_EQ(result.status, 0) << result.err;
    // A picture alone counts as output, so turning off the include file brings neither an error
    // nor a warning.
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"a.png"}));
}

// The stand-in POV-Ray: its shell and a sleep it started, in the render
// folder's pid files, then a long wait.
constexpr const char* kSlowPovray =
    "sleep 30 &\n"
    "echo $! > sleep.pid\n"
    "echo $$ > shell.pid\n"
    "wait\n";

// Whether a process has ended (gone, or a zombie nobody has reaped yet).
bool Ended(pid_t pid) {
    // Signal 0 is not delivered; it only asks whether the process exists. A failure other than
    // ESRCH, such as a lack of permission, means that it is still there.
    if (::kill(pid, 0) != 0) return errno == ESRCH;
    const std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    // The line looks like "123 (sh) Z 1 ...". The name in parentheses may itself hold spaces or a
    // ')', so the last one is searched for, and the state letter stands two characters after it.
    const std::size_t paren = stat.rfind(')');
    return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] == 'Z';
}

TEST_F(RenderCli, AStopSignalStopsPovRayAtOnceAndKeepsThePreviousPicture) {
    const std::string slow = Script("slow-povray", kSlowPovray);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        WriteFile(work() / "a.png", "the previous picture");
        const pid_t cli = StartProcess({kCli, "--render", "a.png", "--no-include", "--povray", slow}, work(),
                                       {logs / "stdout", logs / "stderr"});
        // Wait until the stand-in runs in its render folder.
        std::filesystem::path folder;
        for (int tick = 0; tick < 1500 && folder.empty(); ++tick) {
            for (const auto& entry : std::filesystem::directory_iterator(logs / "tmp"))
                if (!ReadFile(entry.path() / "sleep.pid").empty() && !ReadFile(entry.path() / "shell.pid").empty())
                    folder = entry.path();
            if (folder.empty()) ::usleep(20000);
        }
        ASSERT_FALSE(folder.empty()) << "the stand-in never started";
        const pid_t shell = std::stoi(ReadFile(folder / "shell.pid"));
        const pid_t sleeper = std::stoi(ReadFile(folder / "sleep.pid"));
        ASSERT_EQ(::kill(cli, signal), 0);
        // Far less than the stand-in's 30 s, and a bound, not a timing.
        const std::optional<int> status = WaitStatusWithin(cli, std::chrono::seconds{15});
        ASSERT_TRUE(status) << "cupolith-cli still ran after signal " << signal;
        EXPECT_TRUE(WIFSIGNALED(*status)) << signal;
        EXPECT_EQ(WTERMSIG(*status), signal);
        EXPECT_TRUE(Ended(shell)) << signal;
        // The kill of POV-Ray's group reaches its own child too, whose end
        // the program does not wait for: it comes soon after, far sooner
        // than the stand-in's 30 s.
        EXPECT_TRUE(WaitUntil([&] { return Ended(sleeper); }, std::chrono::seconds{5}))
            << "POV-Ray's own child is left after signal " << signal;
        EXPECT_EQ(ReadFile(work() / "a.png"), "the previous picture");
        EXPECT_TRUE(RenderFoldersGone()) << signal;
    }
}

TEST_F(RenderCli, TimeoutEndsASlowRenderInTime) {
    // `timeout 2 cupolith-cli --render ...`: SIGTERM after 2 s, the run over
    // long before the stand-in's 30 s.
    const std::string slow = Script("slow-povray", kSlowPovray);
    WriteFile(work() / "a.png", "the previous picture");
    const pid_t timeout = StartProcess({"timeout", "2", kCli, "--render", "a.png", "--no-include", "--povray", slow},
                                       work(), {logs / "stdout", logs / "stderr"});
    const std::optional<int> status = WaitStatusWithin(timeout, std::chrono::seconds{20});
    ASSERT_TRUE(status) << "timeout 2 cupolith-cli still ran";
    ASSERT_TRUE(WIFEXITED(*status));
    EXPECT_EQ(WEXITSTATUS(*status), 124);  // timeout's own status for a command it stopped
    EXPECT_EQ(ReadFile(work() / "a.png"), "the previous picture");
    EXPECT_TRUE(RenderFoldersGone());
}

// The render folders left in TMPDIR.
std::vector<std::filesystem::path> RenderFoldersIn(const std::filesystem::path& temporary) {
    std::vector<std::filesystem::path> folders;
    for (const auto& entry : std::filesystem::directory_iterator(temporary))
        if (entry.path().filename().string().starts_with(kRenderFolderStem)) folders.push_back(entry.path());
    return folders;
}

TEST_F(RenderCli, KillNineLeavesNoPovRayAndTheNextRunRemovesItsFolder) {
    // A picture POV-Ray takes a long while over.
    const pid_t cli = StartProcess({kCli, "--no-include", "--render", "big.png", "--size", "8192x8192"}, work(),
                                   {logs / "stdout", logs / "stderr"});
    std::optional<pid_t> povray;
    const bool started = WaitUntil([&] { return (povray = ChildNamed(cli, "povray")).has_value(); }, kRenderBound);
    if (!started) {
        ::kill(cli, SIGKILL);
        ::waitpid(cli, nullptr, 0);
        FAIL() << "POV-Ray never started: " << ReadFile(logs / "stderr");
    }
    OtherProcess running(*povray);
    ASSERT_EQ(::kill(cli, SIGKILL), 0);
    ASSERT_EQ(::waitpid(cli, nullptr, 0), cli);
    // A bound far above what a kill takes to land, not a timing.
    EXPECT_TRUE(running.EndsWithin(std::chrono::seconds(20))) << "POV-Ray still renders for a killed cupolith-cli";
    EXPECT_EQ(RenderFoldersIn(logs / "tmp").size(), 1u) << "no folder left to remove";
    EXPECT_FALSE(std::filesystem::exists(work() / "big.png"));

    const ProcessResult next = Run({"--no-include", "--render", "small.png", "--size", "16x16"});
    EXPECT_EQ(next.status, 0) << next.err;
    EXPECT_TRUE(RenderFoldersGone()) << "the killed run's folder is still there";
}

// The room a render of the default dome is told it takes.
std::uint64_t DefaultRenderRoom(RenderSize size) { return RenderRoomBound(CDomeShape(), "", size); }

std::string RoomMessage(const std::filesystem::path& temporary, std::uint64_t free, std::uint64_t needed) {
    return "cupolith-cli: --render: the temporary folder \"" + temporary.string() + "\" (TMPDIR) has " +
           ByteCountText(free) + " free, and the render may take up to " + ByteCountText(needed);
}

// On a real 16 MiB file system: a picture its room fits renders, POV-Ray
// keeping no render state beside it; one it does not fit is refused at
// once with both figures.
TEST_F(RenderCli, TheRoomCheckCoversWhatPovRayWrites) {
    const std::filesystem::path disk = work() / "disk";
    constexpr std::uint64_t kDisk = 16 << 20;
    ASSERT_LE(DefaultRenderRoom({1024, 1024}), kDisk);
    ASSERT_GT(DefaultRenderRoom({2048, 2048}), kDisk);
    const std::string script =
        "mount -t tmpfs -o size=16m tmpfs \"$1\" || exit 99\n"
        "TMPDIR=\"$1\" \"$2\" --no-include --render fits.png --size 1024x1024 >/dev/null\n"
        "echo \"status $?\" >&2\n"
        "TMPDIR=\"$1\" \"$2\" --no-include --render large.png --size 2048x2048\n"
        "echo \"status $?\" >&2\n"
        "ls -A \"$1\" >&2\n";
    const MountRun run = RunOnOwnMount(script, disk, kRenderBound);
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    const std::vector<std::string> lines = SplitLines(run.result.err);
    ASSERT_EQ(lines.size(), 3u) << run.result.err;
    EXPECT_EQ(lines[0], "status 0");
    EXPECT_EQ(lines[1], RoomMessage(disk, kDisk, DefaultRenderRoom({2048, 2048})));
    EXPECT_EQ(lines[2], "status 1");
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"disk", "fits.png"}));
    EXPECT_EQ(PngHeader(ReadFile(work() / "fits.png")).value_or(PngSize{}).width, 1024u);
}

// The folder of a render killed outright takes room the next render
// needs: it goes before the room is measured.
TEST_F(RenderCli, TheRoomOfAFolderLeftBehindIsFreeForTheNextRender) {
    const std::filesystem::path disk = work() / "disk";
    const std::string left = "\"$1\"/" + std::string(kRenderFolderStem) + "abcdef";
    const std::string script =
        "mount -t tmpfs -o size=16m tmpfs \"$1\" || exit 99\n"
        "mkdir " +
        left + " && echo 1 > " + left + "/" + std::string(kRenderLockName) + " && head -c 12m /dev/zero > " + left +
        "/pov1234 || exit 99\n"
        "TMPDIR=\"$1\" \"$2\" --no-include --render fits.png --size 1024x1024 >/dev/null\n"
        "echo \"status $?\" >&2\n"
        "echo left: $(ls -A \"$1\") >&2\n";
    ASSERT_GT(DefaultRenderRoom({1024, 1024}), 4u << 20);
    const MountRun run = RunOnOwnMount(script, disk, kRenderBound);
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    EXPECT_EQ(run.result.err, "status 0\nleft:\n");
    EXPECT_EQ(WorkEntries(), (std::vector<std::string>{"disk", "fits.png"}));
}

// A picture too large for POV-Ray's memory, whose pixels it keeps in a
// file: the file goes in the render folder, not in /tmp (here a file
// system with no room), and the room counts it. The temporary folder is
// made just large enough, then a page too small.
TEST_F(RenderCli, ThePictureBufferPovRayWritesIsInTheRoom) {
    constexpr RenderSize kSize{2700, 2700};
    const std::uint64_t room = DefaultRenderRoom(kSize);
    ASSERT_GT(PictureBufferBound(kSize), 0u);
    const std::uint64_t fits = (room + 4095) / 4096 * 4096;
    const std::uint64_t short_ = fits - 4096;
    const std::string render =
        "TMPDIR=/mnt/render /mnt/bin/cupolith-cli --no-include --render big.png --size 2700x2700\n"
        "echo \"status $?\" >&2\n";
    // /mnt in this mount namespace alone: the test's own folders, and the
    // program under test, may be under the /tmp that is covered, so the
    // program's folder is bound into /mnt first.
    const std::string script =
        "mount -t tmpfs -o size=16m tmpfs /mnt || exit 99\n"
        "mkdir /mnt/render /mnt/out /mnt/bin && cd /mnt/out || exit 99\n"
        "mount --bind \"$(dirname \"$2\")\" /mnt/bin || exit 99\n"
        "mount -t tmpfs -o size=" +
        std::to_string(short_) +
        " tmpfs /mnt/render || exit 99\n"
        "mount -t tmpfs -o size=64k tmpfs /tmp || exit 99\n" +
        render + "umount /mnt/render && mount -t tmpfs -o size=" + std::to_string(fits) +
        " tmpfs /mnt/render || exit 99\n" + render +
        "echo left: $(ls -A /mnt/render) $(ls -A /tmp) >&2\n"
        "head -c 24 big.png | od -An -tu1 | tr -s ' \\n' ' ' >&2\n";
    const MountRun run = RunOnOwnMount(script, work() / "disk", kRenderBound);
    if (!run.skipped.empty()) GTEST_SKIP() << run.skipped;
    const std::vector<std::string> lines = SplitLines(run.result.err);
    ASSERT_EQ(lines.size(), 5u) << run.result.err;
    EXPECT_EQ(lines[0], RoomMessage("/mnt/render", short_, room));
    EXPECT_EQ(lines[1], "status 1");
    EXPECT_EQ(lines[2], "status 0");
    EXPECT_EQ(lines[3], "left:") << "the render folder or POV-Ray's buffer is left";
    // The PNG header of 2700 x 2700 (0x0A8C).
    EXPECT_NE(lines[4].find(" 0 0 10 140 0 0 10 140"), std::string::npos) << lines[4];
}

}  // namespace
