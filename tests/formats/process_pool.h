// Real programs (POV-Ray, Assimp, cupolith-cli) run as child processes,
// many at a time, each in a folder of its own with its output in files.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"

namespace cupolith {

struct Job {
    std::vector<std::string> argv;
    std::filesystem::path folder;  // the working folder; stdout.log and stderr.log go there
};

// Runs every job, a few per processor (a render waits as much as it
// computes); returns the exit statuses in the jobs' order.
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
