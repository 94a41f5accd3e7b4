// The child-process runner the tests share: statuses as a shell gives
// them, the output caught apart, the working folder, a child that hangs
// killed at its bound, and paths passed to the shell as one word.
#include "tests/support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <optional>
#include <string>

#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

struct CommandCase {
    const char* command;
    int status;
    // Strings rather than C strings, as the output may hold a zero byte.
    std::string out;
    std::string err;
};

TEST(RunCommand, GivesTheStatusAndBothOutputsApart) {
    // The explicit length 3 keeps the zero byte and the b, which a plain literal would lose. In
    // the kill case $$ is the shell's own pid, so the shell dies by the signal and WaitForProcess
    // gives 128 + 15 = 143.
    const CommandCase cases[] = {
        {"echo out; echo err >&2", 0, "out\n", "err\n"},   {"(echo out; echo err >&2) 2>&1", 0, "out\nerr\n", ""},
        {"printf 'a\\0b'", 0, std::string("a\0b", 3), ""}, {"exit 3", 3, "", ""},
        {"kill -TERM $$", 128 + SIGTERM, "", ""},          {"no-such-program-here 2>/dev/null", 127, "", ""},
    };
    for (const CommandCase& c : cases) {
        const ProcessResult result = RunCommand(c.command);
        EXPECT_EQ(result.status, c.status) << c.command;
        EXPECT_EQ(result.out, c.out) << c.command;
        EXPECT_EQ(result.err, c.err) << c.command;
    }
}

TEST(RunCommand, ShellQuotedKeepsAPathOneWord) {
    const TempFolder folder;
    for (const std::string name : {"plain", "two words", "it's", "'", "$HOME `x` \"y\" \\z *"}) {
        const std::filesystem::path path = folder / name;
        // printf repeats its format for each argument, so an unquoted "two words" would come back
        // joined as "twowords" and fail the comparison.
        EXPECT_EQ(RunCommand("printf %s " + ShellQuoted(path)).out, path.string()) << name;
        WriteFile(path, "kept");
        EXPECT_EQ(RunCommand("cat " + ShellQuoted(path)).out, "kept") << name;
    }
}

TEST(RunProcess, RunsInItsFolderWithTheLogsElsewhere) {
    const TempFolder work, logs;
    const ProcessResult result = RunProcess({"pwd", "-P"}, work.path(), logs.path());
    EXPECT_EQ(result.status, 0);
    // pwd -P prints the path with symbolic links resolved, so the expected path is made canonical
    // too.
    EXPECT_EQ(result.out, std::filesystem::canonical(work.path()).string() + "\n");
    EXPECT_TRUE(work.Entries().empty());
    // The fork succeeds and only execvp fails, so this shows as the child's exit status 127, not
    // as an exception.
    EXPECT_EQ(RunProcess({"/no/such/program"}, work.path(), logs.path()).status, 127);
}

TEST(RunProcess, StandardInputIsEmpty) {
    const TempFolder work;
    EXPECT_EQ(RunProcess({"wc", "-c"}, work.path(), work.path()).out, "0\n");
}

TEST(WaitForProcess, KillsAChildStillRunningAtItsBound) {
    const TempFolder logs;
    // With exec, sleep takes over the shell's pid. The kill reaches that one pid only, so a sleep
    // forked by the shell would outlive it.
    EXPECT_THROW(RunCommand("exec sleep 60", std::chrono::milliseconds{100}), ProcessHung);
    const pid_t pid = StartProcess({"sleep", "60"}, logs.path(), {logs / "out", logs / "err"});
    EXPECT_THROW(WaitForProcess(pid, std::chrono::milliseconds{100}), ProcessHung);
    // Killed and reaped: no such child is left.
    EXPECT_EQ(::kill(pid, 0), -1);
}

// SIGHUP is 1, so WaitForProcess would give 128 + 1 = 129 for the first child and 129 for the
// second; only the raw status tells them apart.
TEST(WaitStatusWithin, GivesTheRawStatusOrNothing) {
    const TempFolder logs;
    const ChildOutput output{logs / "out", logs / "err"};
    const std::optional<int> signalled =
        WaitStatusWithin(StartProcess({"sh", "-c", "kill -HUP $$"}, logs.path(), output), kProcessBound);
    ASSERT_TRUE(signalled);
    EXPECT_TRUE(WIFSIGNALED(*signalled));
    EXPECT_EQ(WTERMSIG(*signalled), SIGHUP);
    const std::optional<int> exited =
        WaitStatusWithin(StartProcess({"sh", "-c", "exit 129"}, logs.path(), output), kProcessBound);
    ASSERT_TRUE(exited);
    EXPECT_TRUE(WIFEXITED(*exited));
    EXPECT_EQ(WEXITSTATUS(*exited), 129);
    EXPECT_FALSE(WaitStatusWithin(StartProcess({"sleep", "60"}, logs.path(), output), std::chrono::milliseconds{50}));
}

}  // namespace
