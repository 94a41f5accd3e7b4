// Real programs run as child processes for the tests: started in a folder
// of their own with their output going to files (no pipe can fill up and
// stall them), waited for within a bound, one at a time or many at once;
// and shell command lines (how the tests reach the real readers: unzip,
// python3, xmllint) run the same way, their output caught whole.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/temp_folder.h"

namespace cupolith {

struct ChildOutput {
    std::filesystem::path out;  // stdout
    std::filesystem::path err;  // stderr
};

// Starts argv[0] (looked up on PATH when it has no slash) in `folder`, its
// standard input empty.
inline pid_t StartProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                          const ChildOutput& output) {
    std::vector<char*> args;
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) throw std::runtime_error("fork failed");
    if (pid == 0) {
        const int out = ::open(output.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int err = ::open(output.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        const int none = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (out < 0 || err < 0 || none < 0 || ::dup2(none, 0) < 0 || ::dup2(out, 1) < 0 || ::dup2(err, 2) < 0 ||
            ::chdir(folder.c_str()) != 0)
            ::_exit(126);
        // A core dump (SIGQUIT's) would land among the files a test looks at.
        const rlimit noCore{0, 0};
        ::setrlimit(RLIMIT_CORE, &noCore);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// How long a child may take before the test gives up on it: a program
// that hangs (a deadlock, a signal it ignores) is killed and its test
// fails within seconds, instead of every such test waiting out its own
// limit. Far above what any run here needs, sanitizers and all.
inline constexpr std::chrono::seconds kProcessBound{30};
// POV-Ray rendering, many at a time on a shared machine, takes longer.
inline constexpr std::chrono::seconds kRenderBound{120};

// Thrown when a child outlived its bound; it has been killed and reaped.
class ProcessHung : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// True once the child has ended (it is not reaped: WaitForProcess does).
inline bool HasEnded(pid_t pid) {
    siginfo_t info{};
    return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

// Waits up to `bound` for the child to end; false when it is still running.
inline bool AwaitExit(pid_t pid, std::chrono::milliseconds bound) {
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd ready{fd, POLLIN, 0};
        int got = 0;
        const auto until = std::chrono::steady_clock::now() + bound;
        do {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
            got = ::poll(&ready, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        } while (got < 0 && errno == EINTR);
        ::close(fd);
        return got > 0;
    }
    // Without pidfd: look now and then.
    for (auto until = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < until;) {
        if (HasEnded(pid)) return true;
        ::usleep(5000);
    }
    return HasEnded(pid);
}

// The child's wait status (for WIFSIGNALED and the like) when it ends
// within `bound`; nothing when it was still running, and then it has been
// killed and reaped.
inline std::optional<int> WaitStatusWithin(pid_t pid, std::chrono::milliseconds bound) {
    const bool ended = AwaitExit(pid, bound);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    if (!ended) return std::nullopt;
    return status;
}

// The exit status, or 128 + the signal that ended it, as a shell gives. A
// child still running after `bound` is killed, and ProcessHung fails the
// test.
inline int WaitForProcess(pid_t pid, std::chrono::milliseconds bound = kProcessBound) {
    const std::optional<int> status = WaitStatusWithin(pid, bound);
    if (!status)
        throw ProcessHung("process " + std::to_string(pid) + " was still running after " +
                          std::to_string(std::chrono::duration_cast<std::chrono::seconds>(bound).count()) +
                          " s and was killed");
    if (WIFEXITED(*status)) return WEXITSTATUS(*status);
    if (WIFSIGNALED(*status)) return 128 + WTERMSIG(*status);
    return -1;
}

// True when the child holds open a file in `folder` that has no name there:
// an unnamed temporary or scratch file, so it is writing.
inline bool WritesUnnamedFileIn(pid_t pid, const std::filesystem::path& folder) {
    const std::string prefix = folder.string() + "/";
    const std::string_view deleted = " (deleted)";
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string to = std::filesystem::read_symlink(entry.path(), error).string();
        if (!error && to.starts_with(prefix) && to.ends_with(deleted)) return true;
    }
    return false;
}

// Asks `done` now and then until it says yes or `bound` is over.
template <typename Done>
bool WaitUntil(Done done, std::chrono::milliseconds bound = kProcessBound) {
    for (auto until = std::chrono::steady_clock::now() + bound; std::chrono::steady_clock::now() < until;) {
        if (done()) return true;
        ::usleep(2000);
    }
    return done();
}

struct ProcessResult {
    int status;  // as WaitForProcess gives it
    std::string out;
    std::string err;
};

// Runs to the end; the output files go to `logs`, a folder apart from the
// child's working folder so that they never show among its files.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                                const std::filesystem::path& logs, std::chrono::milliseconds bound = kProcessBound) {
    const ChildOutput output{logs / "stdout", logs / "stderr"};
    const int status = WaitForProcess(StartProcess(argv, folder, output), bound);
    return {status, ReadFile(output.out), ReadFile(output.err)};
}

// Runs a shell command line to the end in the current folder, its output
// caught in a folder of its own; "2>&1" in the line puts the errors in
// `out` too.
inline ProcessResult RunCommand(const std::string& command, std::chrono::milliseconds bound = kProcessBound) {
    const TempFolder logs;
    return RunProcess({"/bin/sh", "-c", command}, std::filesystem::current_path(), logs.path(), bound);
}

// A path as one word for the shell: in single quotes, each of its own
// ended, escaped and begun again.
inline std::string ShellQuoted(const std::filesystem::path& path) {
    std::string quoted = "'";
    for (const char c : path.string()) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

// Real programs (POV-Ray, Assimp, cupolith-cli) many at a time, each in a
// folder of its own with its output in files there.
struct Job {
    std::vector<std::string> argv;
    std::filesystem::path folder;  // the working folder; stdout.log and stderr.log go there
};

// Runs every job, a few per processor (a render waits as much as it
// computes); returns the statuses (as WaitForProcess gives them) in the
// jobs' order.
inline std::vector<int> RunJobs(const std::vector<Job>& jobs) {
    const std::size_t parallel = std::clamp<std::size_t>(2 * std::thread::hardware_concurrency(), 4, 24);
    std::vector<int> statuses(jobs.size(), -1);
    std::vector<std::pair<pid_t, std::size_t>> running;
    std::size_t next = 0;
    while (next < jobs.size() || !running.empty()) {
        while (next < jobs.size() && running.size() < parallel) {
            const Job& job = jobs[next];
            running.emplace_back(
                StartProcess(job.argv, job.folder, {job.folder / "stdout.log", job.folder / "stderr.log"}), next);
            ++next;
        }
        const auto [pid, index] = running.front();
        running.erase(running.begin());
        statuses[index] = WaitForProcess(pid, kRenderBound);
    }
    return statuses;
}

inline std::string LogOf(const Job& job) {
    return ReadFile(job.folder / "stdout.log") + ReadFile(job.folder / "stderr.log");
}

// True when the program can be started at all (status 127: not found).
inline bool Installed(const std::vector<std::string>& probe, const std::filesystem::path& folder) {
    return RunJobs({{probe, folder}}).front() != 127;
}

}  // namespace cupolith
