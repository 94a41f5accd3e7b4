/*
 * Runs a render command as a child process, with its output in a log file, and reports how it
 * ended. RunRenderCommand spawns the child and hands it to WaitWatched, which repeatedly checks
 * for its end, asks the caller whether to stop, reads new progress from the log and pauses
 * briefly. When a run fails without having been stopped, the error text comes from that same log.
 */
#include "render/povray_run.h"

#include <fcntl.h>
#include <spawn.h>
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

// The child starts with no signal blocked and the stop signals at their
// defaults, in a process group of its own: a Ctrl-C at the terminal reaches
// the caller, who decides, and a stop reaches every process POV-Ray started.
class SpawnAttributes {
public:
    SpawnAttributes() {
        posix_spawnattr_init(&m_attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        // Signals that the caller ignores would stay ignored in the new program, so these are put
        // back to their default action.
        for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) {
            sigaddset(&defaults, signal);
        }
        posix_spawnattr_setsigmask(&m_attributes, &none);
        posix_spawnattr_setsigdefault(&m_attributes, &defaults);
        // 0 makes the child the leader of a new group whose number is its own pid; WaitWatched
        // relies on this when it kills the group through -pid.
        posix_spawnattr_setpgroup(&m_attributes, 0);
        // Each setting above takes effect only with its flag here.
        posix_spawnattr_setflags(&m_attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    }
    ~SpawnAttributes() { posix_spawnattr_destroy(&m_attributes); }
    SpawnAttributes(const SpawnAttributes&) = delete;
    SpawnAttributes& operator=(const SpawnAttributes&) = delete;

    const posix_spawnattr_t* get() const { return &m_attributes; }

private:
    posix_spawnattr_t m_attributes;
};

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
    // The paths are made absolute because the child changes folder, and a relative program path
    // would then be looked up from there. posix_spawn itself does not search PATH.
    const std::filesystem::path program = std::filesystem::absolute(command[0]);
    const std::filesystem::path log = std::filesystem::absolute(folder / kRenderLogName);
    const std::string folderText = std::filesystem::absolute(folder).string();

    // The pointers refer to the strings in `command`, which must stay unchanged until the spawn; a
    // null pointer marks the end of the list.
    std::vector<char*> argv;
    argv.reserve(command.size() + 1);
    for (const std::string& argument : command) {
        argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // File actions run in the order they are added: descriptor 1 must be the log before 2 is made
    // a copy of it. With /dev/null as its input, a program that reads gets end of file instead of
    // waiting at the terminal.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // The scene and picture names in the command are relative, so the child has to start inside
    // the render folder.
    posix_spawn_file_actions_addchdir_np(&actions, folderText.c_str());

    const SpawnAttributes attributes;
    pid_t pid = 0;
    const int error = posix_spawn(&pid, program.c_str(), &actions, attributes.get(), argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns its error number, so errno is not consulted here.
    if (error != 0) {
        run.errorText = "Cannot start \"" + program.string() + "\": " + std::strerror(error);
        return run;
    }
    run.started = true;

    ProgressReader progress(log, watch);
    progress.Start();
    const int status = WaitWatched(pid, watch, progress, run.stopped);
    if (status < 0) {
        run.errorText = std::string("Lost track of POV-Ray: ") + std::strerror(errno);
        return run;
    }
    run.exitStatus = StatusOf(status);
    // A killed run has a nonzero status too, 137, but the caller asked for it, so the log is not
    // searched for errors.
    if (run.exitStatus != 0 && !run.stopped) {
        run.errorText = LastErrorLines(ReadLog(log));
    }
    return run;
}

}  // namespace cupolith
