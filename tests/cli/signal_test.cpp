// cupolith-cli ended by a real signal in the middle of a real write: it
// ends by that signal, the previous file stays as it was and nothing is
// left beside it, in every format; even kill -9 leaves nothing, since the
// file being written has no name until it is whole.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <vector>

#include "cli_fixture.h"

using namespace cupolith;

namespace {

struct SignalCase {
    int signal;
    const char* format;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << strsignal(c.signal) << " " << c.format; }

class CliSignalTest : public CliTest, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(CliSignalTest, EndsByTheSignalKeepingThePreviousFile) {
    const SignalCase& c = GetParam();
    const std::string file = std::string("Dome.") + (std::string(c.format) == "obj" ? "obj" : "INC");
    WriteFile(work() / file, "old");
    // Large enough to be still writing when the signal comes, whatever the
    // machine: the signal ends it long before it is done.
    const pid_t pid =
        StartProcess({kCli, "--format", c.format, "--smooth", "--no-wire", "--meridian", "300", "--parallel", "300"},
                     work(), {logs.path() / "stdout", logs.path() / "stderr"});
    const bool writing = WaitUntil([&] { return WritesUnnamedFileIn(pid, work()) || HasEnded(pid); }) && !HasEnded(pid);
    ::kill(pid, c.signal);
    const int status = WaitForProcess(pid);
    EXPECT_TRUE(writing) << "no file was being written";
    EXPECT_EQ(status, 128 + c.signal) << ReadFile(logs.path() / "stderr");
    EXPECT_EQ(ReadFile(work() / file), "old");
    EXPECT_EQ(WorkEntries(), std::vector<std::string>{file});
}

std::vector<SignalCase> AllCases() {
    std::vector<SignalCase> cases;
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGKILL})
        for (const char* format : {"inc", "mesh2", "obj"}) cases.push_back({signal, format});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Signals, CliSignalTest, ::testing::ValuesIn(AllCases()), [](const auto& info) {
    std::string name = sigabbrev_np(info.param.signal);
    return name + "_" + info.param.format;
});

}  // namespace
