// Running a real program as a child process, in a folder of its own, with
// its output going to files (no pipe can fill up and stall it).
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/temp_folder.h"

namespace cupolith {

struct ChildOutput {
    std::filesystem::path out;  // stdout
    std::filesystem::path err;  // stderr
};

// Starts argv[0] (looked up on PATH when it has no slash) in `folder`.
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
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    return pid;
}

// The exit status, or 128 + the signal that ended it.
inline int WaitForProcess(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) throw std::runtime_error("waitpid failed");
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

struct ProcessResult {
    int status;
    std::string out;
    std::string err;
};

// Runs to the end; the output files go to `logs`, a folder apart from the
// child's working folder so that they never show among its files.
inline ProcessResult RunProcess(const std::vector<std::string>& argv, const std::filesystem::path& folder,
                                const std::filesystem::path& logs) {
    const ChildOutput output{logs / "stdout", logs / "stderr"};
    const int status = WaitForProcess(StartProcess(argv, folder, output));
    return {status, ReadFile(output.out), ReadFile(output.err)};
}

}  // namespace cupolith
