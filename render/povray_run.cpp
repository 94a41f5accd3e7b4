#include "render/povray_run.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include "render/povray.h"
#include "render/povray_log.h"

extern char** environ;

namespace cupolith {

namespace {

// How often a watched render looks at its process and its log.
constexpr long kWatchIntervalNs = 20'000'000;
// Enough of the log's end to hold its last progress count.
constexpr std::streamoff kProgressTail = 4096;

std::string ReadLog(const std::filesystem::path& log) {
    std::ifstream in(log, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// POV-Ray's progress, read from the end of its log as it grows.
class ProgressReader {
public:
    // The watch is kept by reference, so it must outlive the reader.
    ProgressReader(const std::filesystem::path& log, const RenderWatch& watch) : m_log(log), m_watch(watch) {}

    void Start() { Tell(RenderStage::Parsing, -1); }

    void Poll() {
        std::ifstream in(m_log, std::ios::binary | std::ios::ate);
        const std::streamoff size = in ? static_cast<std::streamoff>(in.tellg()) : 0;
        if (size <= m_seen) {
            return;
        }
        // Skips what was already read and all but the last 4096 bytes: with 1000 seen and a size
        // of 10000, reading starts at 5904.
        const std::streamoff from = std::max(m_seen, size - kProgressTail);
        std::string tail(static_cast<std::size_t>(size - from), '\0');
        in.seekg(from);
        in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
        m_seen = size;
        if (const auto percent = RenderedPercent(tail)) {
            Tell(RenderStage::Rendering, *percent);
        }
    }

private:
    void Tell(RenderStage stage, int percent) {
        // The caller hears only of changes, so a poll that finds the same percentage again is
        // silent.
        if (m_watch.progress && (stage != m_stage || percent != m_percent)) {
            m_stage = stage;
            m_percent = percent;
            m_watch.progress(stage, percent);
        }
    }

    std::filesystem::path m_log;
    const RenderWatch& m_watch;
    std::streamoff m_seen = 0;
    RenderStage m_stage = RenderStage::Writing;
    int m_percent = -2;
};

// Everything the child needs, made before the fork: the child of a
// process that may run other threads calls only async-signal-safe
// functions until it execs.
class ChildPlan {
public:
    ChildPlan(const std::vector<std::string>& command, const std::filesystem::path& folder)
        : m_program(std::filesystem::absolute(command[0]).string()),
          m_folder(std::filesystem::absolute(folder).string()),
          m_picture(std::filesystem::absolute(folder / kPictureFileName).string()),
          m_log(std::filesystem::absolute(folder / kRenderLogName).string()),
          m_parent(::getpid()) {
        for (const std::string& argument : command) m_argv.push_back(const_cast<char*>(argument.c_str()));
        m_argv.push_back(nullptr);
        // POV-Ray's own temporary files (a picture too large for its memory
        // buffer goes to one) in the render folder as well, not in /tmp.
        const std::string assignment = std::string(kPovrayTemporaryVariable) + "=";
        m_temporary = assignment + m_folder;
        for (char** variable = environ; *variable != nullptr; ++variable) {
            if (!std::string_view(*variable).starts_with(assignment)) m_environment.push_back(*variable);
        }
        m_environment.push_back(m_temporary.data());
        m_environment.push_back(nullptr);
    }

    const std::string& program() const { return m_program; }
    const std::string& picture() const { return m_picture; }
    const std::string& log() const { return m_log; }

    // In the child: the process set up, then POV-Ray. Writes errno to
    // report when it cannot get there.
    [[noreturn]] void Exec(int report) const {
        // A caller killed outright (SIGKILL) cannot stop POV-Ray itself:
        // the kernel does, when the thread that started it ends. A caller
        // that died before the signal was asked for never sends it: the
        // child, someone else's by then, ends here.
        if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != m_parent) ::_exit(127);
        // A group of its own: a Ctrl-C at the terminal reaches the caller,
        // who decides, and a stop reaches every process POV-Ray started.
        ::setpgid(0, 0);
        struct sigaction defaults {};
        defaults.sa_handler = SIG_DFL;
        sigemptyset(&defaults.sa_mask);
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::sigaction(signal, &defaults, nullptr);
        sigset_t none;
        sigemptyset(&none);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        if (OpenAs(STDIN_FILENO, "/dev/null", O_RDONLY) && OpenAs(STDOUT_FILENO, m_picture.c_str(), kCreated) &&
            OpenAs(STDERR_FILENO, m_log.c_str(), kCreated) && ::chdir(m_folder.c_str()) == 0) {
            ::execve(m_program.c_str(), m_argv.data(), m_environment.data());
        }
        const int error = errno;
        [[maybe_unused]] const ssize_t written = ::write(report, &error, sizeof error);
        ::_exit(127);
    }

private:
    static constexpr int kCreated = O_WRONLY | O_CREAT | O_TRUNC;

    // Opens the file as descriptor `target`; the lower ones are taken.
    static bool OpenAs(int target, const char* path, int flags) {
        const int fd = ::open(path, flags, 0644);
        if (fd < 0) return false;
        if (fd == target) return true;
        const bool moved = ::dup2(fd, target) == target;
        ::close(fd);
        return moved;
    }

    std::string m_program;
    std::string m_folder;
    std::string m_picture;
    std::string m_log;
    std::string m_temporary;
    pid_t m_parent;
    std::vector<char*> m_argv;
    std::vector<char*> m_environment;
};

// Every signal held back across the fork, so that none of the caller's
// handlers runs in the child before it has set its own.
class SignalsHeld {
public:
    SignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_SETMASK, &all, &m_previous);
    }
    ~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &m_previous, nullptr); }
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

private:
    sigset_t m_previous;
};

// Starts the child; its pid, or -1 with the reason in error.
pid_t Start(const ChildPlan& plan, int& error) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        error = errno;
        return -1;
    }
    pid_t pid = 0;
    {
        const SignalsHeld held;
        pid = ::fork();
        if (pid == 0) plan.Exec(report[1]);
    }
    ::close(report[1]);
    if (pid < 0) {
        error = errno;
        ::close(report[0]);
        return -1;
    }
    // The group is there before the caller may need to stop it.
    ::setpgid(pid, pid);
    // Nothing comes through once the program runs: the pipe closes as it
    // starts.
    ssize_t got = 0;
    do {
        got = ::read(report[0], &error, sizeof error);
    } while (got < 0 && errno == EINTR);
    ::close(report[0]);
    if (got == static_cast<ssize_t>(sizeof error)) {
        ::waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

// A program that printed nothing made no picture.
void RemoveIfEmpty(const std::string& picture) {
    struct stat info {};
    if (::stat(picture.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0) ::unlink(picture.c_str());
}

int StatusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) {
        return WEXITSTATUS(waitStatus);
    }
    if (WIFSIGNALED(waitStatus)) {
        // The shell's convention: a process ended by SIGKILL, signal 9, gives 137.
        return 128 + WTERMSIG(waitStatus);
    }
    return -1;
}

// Waits for the process, killing its group when the watch says stop.
// Returns the wait status, or -1 with errno set.
int WaitWatched(pid_t pid, const RenderWatch& watch, ProgressReader& progress, bool& stopped) {
    const bool watched = static_cast<bool>(watch.stop) || static_cast<bool>(watch.progress);
    int status = 0;
    for (;;) {
        // Returns at once only while there is something to watch. After a kill it blocks, so that
        // the child is reaped before the function returns.
        const pid_t done = ::waitpid(pid, &status, watched && !stopped ? WNOHANG : 0);
        if (done == pid) {
            return status;
        }
        if (done < 0 && errno != EINTR) {
            return -1;
        }
        if (done != 0 || !watched || stopped) {
            continue;  // interrupted: wait again
        }
        // The child has not been reaped at this point, so its pid cannot have passed to another
        // process.
        if (watch.stop && watch.stop()) {
            ::kill(-pid, SIGKILL);
            stopped = true;
            continue;
        }
        progress.Poll();
        // A signal cuts the pause short, so a stop is seen at once.
        const timespec pause{0, kWatchIntervalNs};
        ::nanosleep(&pause, nullptr);
    }
}

}  // namespace

std::string_view RenderStageText(RenderStage stage) {
    switch (stage) {
        case RenderStage::Writing: return "Writing the include file";
        case RenderStage::Parsing: return "POV-Ray is reading the scene";
        case RenderStage::Rendering: return "POV-Ray is rendering";
    }
    return {};
}

std::string RenderFailureText(const RenderRun& run) {
    if (!run.started || run.noPicture) {
        return run.errorText;
    }
    const std::string message = "POV-Ray made no picture (exit status " + std::to_string(run.exitStatus) + ")";
    return run.errorText.empty() ? message : message + ":\n" + run.errorText;
}

RenderRun RunRenderCommand(const std::vector<std::string>& command, const std::filesystem::path& folder,
                           const RenderWatch& watch) {
    RenderRun run;
    if (command.empty()) {
        run.errorText = "No program to run";
        return run;
    }
    const ChildPlan plan(command, folder);
    int error = 0;
    const pid_t pid = Start(plan, error);
    if (pid < 0) {
        run.errorText = "Cannot start \"" + plan.program() + "\": " + std::strerror(error);
        return run;
    }
    run.started = true;

    ProgressReader progress(plan.log(), watch);
    progress.Start();
    const int status = WaitWatched(pid, watch, progress, run.stopped);
    const int waitError = errno;
    RemoveIfEmpty(plan.picture());
    if (status < 0) {
        run.errorText = std::string("Lost track of POV-Ray: ") + std::strerror(waitError);
        return run;
    }
    run.exitStatus = StatusOf(status);
    if (run.exitStatus != 0 && !run.stopped) {
        run.errorText = LastErrorLines(ReadLog(plan.log()));
    }
    return run;
}

}  // namespace cupolith
