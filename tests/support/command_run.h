// A shell command run for a test, its standard output caught whole: how
// the tests reach the real readers (unzip, python3, xmllint).
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace cupolith {

struct CommandResult {
    int status;  // the exit status, -1 when the command did not exit
    std::string out;
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result{-1, {}};
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return result;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) result.out.append(buffer, n);
    const int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// A path for the shell, in single quotes (the tests' paths have none).
inline std::string ShellQuoted(const std::filesystem::path& path) { return "'" + path.string() + "'"; }

}  // namespace cupolith
