// What a render killed outright (SIGKILL) leaves behind: POV-Ray dies with
// the process that started it, from its main thread as the command line
// does or from a worker thread as the window does, and the next render
// folder removes the folder it left. The folders of a live render, of
// another user and of anything else stay.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "povray_stand_in.h"
#include "render/povray_run.h"
#include "render/render_folder.h"
#include "tests/support/other_process.h"

using namespace cupolith;

namespace {

// Far above what a kill takes to land, sanitizers and a busy machine
// included; a bound, not a timing.
constexpr std::chrono::seconds kBound{20};

// A process of the test's own, killed in the middle of a render: it runs
// `povray` in `folder` and never returns into the test.
pid_t StartCaller(const std::filesystem::path& povray, const std::filesystem::path& folder, bool onWorkerThread) {
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const auto render = [&] { RunRenderCommand({povray.string()}, folder); };
    if (onWorkerThread) {
        std::thread worker(render);
        worker.join();
    } else {
        render();
    }
    ::_exit(0);
}

TEST(KilledRender, PovRayDiesWithTheProcessThatStartedIt) {
    TempFolder bin;
    // The stand-in writes its own number, then sleeps as itself.
    const auto povray = WriteScript(bin / "povray",
                                    "echo $$ > povray.pid.new && mv povray.pid.new povray.pid\n"
                                    "exec sleep 60\n");
    for (const bool onWorkerThread : {false, true}) {
        SCOPED_TRACE(onWorkerThread ? "from a worker thread" : "from the main thread");
        TempFolder folder;
        const pid_t caller = StartCaller(povray, folder.path(), onWorkerThread);
        std::string started;
        for (int tick = 0; tick < 1000 && started.empty(); ++tick) {
            started = ReadFile(folder / "povray.pid");
            if (started.empty()) ::usleep(20000);
        }
        ASSERT_FALSE(started.empty()) << "the stand-in never started";
        OtherProcess stand_in(std::stoi(started));
        ASSERT_EQ(::kill(caller, SIGKILL), 0);
        ASSERT_EQ(::waitpid(caller, nullptr, 0), caller);
        EXPECT_TRUE(stand_in.EndsWithin(kBound)) << "POV-Ray outlived the process that started it";
    }
}

// A render folder as a render killed outright leaves it: made in a child
// that ends without its destructors.
std::filesystem::path AbandonedFolder() {
    TempFolder report;
    const pid_t child = ::fork();
    if (child == 0) {
        const RenderFolder* folder = new RenderFolder;
        WriteFile(report / "path", folder->path().string());
        WriteFile(folder->path() / "povray.log", "a render under way");
        ::_exit(0);
    }
    ::waitpid(child, nullptr, 0);
    return ReadFile(report / "path");
}

std::filesystem::path MakeFolder(const std::filesystem::path& path, std::optional<std::string> lock) {
    std::filesystem::create_directory(path);
    if (lock) WriteFile(path / std::string(kRenderLockName), *lock);
    return path;
}

TEST(KilledRender, TheNextRenderFolderRemovesOnlyTheFoldersLeftBehind) {
    TempFolder temporary;
    const ScopedVariable scoped("TMPDIR", temporary.path().string());
    const std::filesystem::path abandoned = AbandonedFolder();
    ASSERT_TRUE(std::filesystem::exists(abandoned / "povray.log"));
    ASSERT_EQ(abandoned.parent_path(), temporary.path());
    const RenderFolder live;

    struct Kept {
        const char* what;
        std::filesystem::path path;
    };
    const std::filesystem::path target = MakeFolder(temporary / "elsewhere", "1\n");
    std::vector<Kept> kept = {
        {"a live render's folder", live.path()},
        {"a folder without a lock file", MakeFolder(temporary / "cupolith-render-nolock", std::nullopt)},
        {"a folder whose lock file is being made", MakeFolder(temporary / "cupolith-render-making", "")},
        {"a folder of another name", MakeFolder(temporary / "cupolith-rendez-abcdef", "1\n")},
        {"a folder of a longer name", MakeFolder(temporary / "cupolith-render-abcdefg", "1\n")},
        {"a folder of a shorter name", MakeFolder(temporary / "cupolith-render-abcde", "1\n")},
        {"the target of a link", target},
    };
    std::filesystem::create_directory_symlink(target, temporary / "cupolith-render-linked");
    kept.push_back({"a link with a render folder's name", temporary / "cupolith-render-linked"});
    if (::geteuid() == 0) {
        const auto foreign = MakeFolder(temporary / "cupolith-render-others", "1\n");
        ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
        kept.push_back({"another user's folder", foreign});
    }

    const RenderFolder next;
    EXPECT_FALSE(std::filesystem::exists(abandoned)) << "the folder a killed render left is still there";
    for (const Kept& k : kept) EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(k.path))) << k.what;
    EXPECT_TRUE(std::filesystem::exists(target / std::string(kRenderLockName)));
    EXPECT_TRUE(std::filesystem::exists(next.path()));
}

TEST(KilledRender, ARenderFolderHoldsItsLockWhileItLives) {
    TempFolder temporary;
    const ScopedVariable scoped("TMPDIR", temporary.path().string());
    std::filesystem::path path;
    {
        const RenderFolder folder;
        path = folder.path();
        // The name the folders left behind are known by.
        const std::string name = path.filename().string();
        EXPECT_TRUE(name.starts_with(kRenderFolderStem)) << name;
        EXPECT_EQ(name.size(), kRenderFolderStem.size() + 6) << name;
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0700u);
        // The process's number, for whoever looks.
        EXPECT_EQ(ReadFile(path / std::string(kRenderLockName)), std::to_string(::getpid()) + "\n");
        // Another render of the same process leaves it alone too.
        const RenderFolder other;
        EXPECT_TRUE(std::filesystem::exists(path));
    }
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(temporary.Entries().empty());
}

}  // namespace
