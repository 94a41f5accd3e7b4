// Processes a test did not start itself (POV-Ray, started by the program
// under test): finding one by its parent, telling when it ends, and
// killing it when the test is over, through a pidfd so that a number used
// again by another process is never taken for it.
#pragma once

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace cupolith {

// The name (comm) and the parent in /proc/PID/stat; nothing once it is gone.
struct ProcStat {
    std::string name;
    pid_t parent = 0;
    char state = '?';
};

inline std::optional<ProcStat> ReadProcStat(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    if (!std::getline(in, text)) return std::nullopt;
    // "pid (name) state ppid ...", the name may hold blanks and parentheses.
    const std::size_t open = text.find('(');
    const std::size_t close = text.rfind(')');
    if (open == std::string::npos || close == std::string::npos || close + 4 > text.size()) return std::nullopt;
    ProcStat stat;
    stat.name = text.substr(open + 1, close - open - 1);
    stat.state = text[close + 2];
    stat.parent = static_cast<pid_t>(std::stol(text.substr(close + 4)));
    return stat;
}

// A live child of `parent` whose name is `name`, if there is one now.
inline std::optional<pid_t> ChildNamed(pid_t parent, std::string_view name) {
    std::error_code error;
    for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
         entry.increment(error)) {
        const std::string number = entry->path().filename().string();
        if (number.empty() || !std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const pid_t pid = static_cast<pid_t>(std::stol(number));
        const std::optional<ProcStat> stat = ReadProcStat(pid);
        if (stat && stat->parent == parent && stat->name == name && stat->state != 'Z') return pid;
    }
    return std::nullopt;
}

class OtherProcess {
public:
    explicit OtherProcess(pid_t pid) : m_pid(pid), m_fd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))) {
        m_goneAlready = m_fd < 0 && errno == ESRCH;
    }
    // Killed when it still runs: a failed test leaves nothing behind.
    ~OtherProcess() {
        if (m_fd >= 0) {
            ::syscall(SYS_pidfd_send_signal, m_fd, SIGKILL, nullptr, 0);
            ::close(m_fd);
        } else if (!m_goneAlready && !Ended()) {
            ::kill(m_pid, SIGKILL);
        }
    }
    OtherProcess(const OtherProcess&) = delete;
    OtherProcess& operator=(const OtherProcess&) = delete;

    pid_t pid() const { return m_pid; }

    // Whether it ends (exits, or is a zombie nobody reaped) within `bound`.
    bool EndsWithin(std::chrono::milliseconds bound) {
        const auto until = std::chrono::steady_clock::now() + bound;
        if (m_fd >= 0) {
            pollfd ended{m_fd, POLLIN, 0};
            for (;;) {
                const auto left =
                    std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now());
                const int got = ::poll(&ended, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
                if (got >= 0 || errno != EINTR) return got > 0;
            }
        }
        while (!Ended() && std::chrono::steady_clock::now() < until) ::usleep(10000);
        return Ended();
    }

private:
    // Without a pidfd: gone, or a zombie.
    bool Ended() const {
        if (m_goneAlready) return true;
        const std::optional<ProcStat> stat = ReadProcStat(m_pid);
        return !stat || stat->state == 'Z';
    }

    pid_t m_pid;
    int m_fd;
    bool m_goneAlready = false;
};

}  // namespace cupolith
