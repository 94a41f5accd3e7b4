// The stop-signal handler in a real child process, sent
// real signals: a writer that is stuck for good (as a deadlocked hand-over
// of chunks would be) still ends by the signal at once, and a write on
// named temporary files (a file system without O_TMPFILE) leaves none.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <csignal>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "io/atomic_file.h"
#include "io/io_seams.h"
#include "io/stop_signals.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

struct StuckCase {
    int signal;
    bool named;  // named temporary files, as without O_TMPFILE
};

void PrintTo(const StuckCase& c, std::ostream* os) {
    *os << sigabbrev_np(c.signal) << (c.named ? " named" : " unnamed");
}

// In the child: half a file written, then a wait that nothing ends.
[[noreturn]] void WriteAndHang(const std::filesystem::path& target, bool named, int ready) {
    CatchStopSignals();
    IoSeams seams;
    seams.noUnnamedFiles = named;
    const ScopedIoSeams scoped(seams);
    AtomicFile file(target);
    file.Write(std::string(3 << 20, 'x'));  // past the buffer: on the disk
    const char byte = 1;
    [[maybe_unused]] const ssize_t told = ::write(ready, &byte, 1);
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    never.wait(lock, [] { return false; });
    ::_exit(0);
}

// Forks a child that runs `child` with the writing end of a pipe and never
// returns; the parent gets the child and the first byte the child sends
// (nothing when it ended first).
template <typename Child>
std::pair<pid_t, std::optional<char>> ForkTelling(Child child) {
    int pipe[2];
    if (::pipe(pipe) != 0) throw std::runtime_error("pipe failed");
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        ::close(pipe[0]);
        child(pipe[1]);
        ::_exit(0);
    }
    ::close(pipe[1]);
    char byte = 0;
    const bool told = ::read(pipe[0], &byte, 1) == 1;
    ::close(pipe[0]);
    return {pid, told ? std::optional<char>(byte) : std::nullopt};
}

class StuckWriterTest : public ::testing::TestWithParam<StuckCase> {};

TEST_P(StuckWriterTest, EndsByTheSignalAndLeavesOnlyThePreviousFile) {
    const StuckCase& c = GetParam();
    TempFolder folder;
    WriteFile(folder / "Dome.INC", "old");
    const auto [pid, told] = ForkTelling([&](int ready) { WriteAndHang(folder / "Dome.INC", c.named, ready); });
    const bool ready = told.has_value();
    // While it hangs, its temporary file is there: named or not.
    const std::vector<std::string> during = folder.Entries();
    ::kill(pid, c.signal);
    const int status = WaitForProcess(pid);
    ASSERT_TRUE(ready) << "the child failed before writing";
    EXPECT_EQ(during.size(), c.named ? 2u : 1u);
    EXPECT_EQ(status, 128 + c.signal);
    EXPECT_EQ(ReadFile(folder / "Dome.INC"), "old");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
}

std::vector<StuckCase> StuckCases() {
    std::vector<StuckCase> cases;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        for (bool named : {false, true}) cases.push_back({signal, named});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, StuckWriterTest, ::testing::ValuesIn(StuckCases()), [](const auto& info) {
    return std::string(sigabbrev_np(info.param.signal)) + (info.param.named ? "_named" : "_unnamed");
});

// A step that cleans up after itself (the render) only hears of the signal,
// and ends the process by it when it is done.
TEST(DeferredStop, NotesTheSignalUntilTheStepEndsTheProcess) {
    const auto [pid, noted] = ForkTelling([](int tell) {
        CatchStopSignals();
        {
            const DeferredStop deferred;
            ::raise(SIGTERM);
            const char byte = StopSignalNoted() == SIGTERM ? 1 : 0;
            [[maybe_unused]] const ssize_t told = ::write(tell, &byte, 1);
        }
        DieOfStopSignal();
    });
    EXPECT_EQ(noted, std::optional<char>(1)) << "the signal ended the process instead of being noted";
    EXPECT_EQ(WaitForProcess(pid), 128 + SIGTERM);
}

// Several signals while deferred, in a step within a step: the first one
// is kept, and ends the process.
TEST(DeferredStop, TheFirstSignalNotedEndsTheProcess) {
    const auto [pid, noted] = ForkTelling([](int tell) {
        CatchStopSignals();
        {
            const DeferredStop outer;
            ::raise(SIGHUP);
            {
                const DeferredStop inner;
                ::raise(SIGQUIT);
            }
            ::raise(SIGINT);
            const char byte = static_cast<char>(StopSignalNoted());
            [[maybe_unused]] const ssize_t told = ::write(tell, &byte, 1);
        }
        DieOfStopSignal();
    });
    EXPECT_EQ(noted, std::optional<char>(SIGHUP));
    EXPECT_EQ(WaitForProcess(pid), 128 + SIGHUP);
}

}  // namespace
