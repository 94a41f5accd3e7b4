// cupolith-cli run as a real process in a test's folder, its output caught.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace cupolith {

using CliRun = ProcessResult;

// Runs CUPOLITH_CLI_PATH with `options` in `folder`.
inline CliRun RunCli(const TempFolder& folder, std::vector<std::string> options) {
    std::filesystem::create_directories(folder / "logs");
    options.insert(options.begin(), std::string(CUPOLITH_CLI_PATH));
    CliRun result = RunProcess(options, folder.path(), folder / "logs");
    std::filesystem::remove_all(folder / "logs");
    return result;
}

}  // namespace cupolith
