// A test of cupolith-cli as a real process: a private folder per test, the
// program run in its subfolder "work", its output kept apart in the parent.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/include_test_support.h"
#include "tests/support/own_mount.h"

namespace cupolith {

inline const std::string kCli = CUPOLITH_CLI_PATH;

class CliTest : public ::testing::Test {
protected:
    CliTest() { std::filesystem::create_directory(logs.path() / "work"); }

    // Runs cupolith-cli with `args` in the folder `work`.
    ProcessResult Run(std::vector<std::string> args) {
        args.insert(args.begin(), kCli);
        return RunProcess(args, work(), logs.path());
    }
    std::filesystem::path work() const { return logs.path() / "work"; }
    std::vector<std::string> WorkEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(work()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    // What the library writes for `shape`: the reference for the program.
    std::string LibraryFile(CDomeShape& shape, std::string_view name = "") {
        TempFolder reference;
        return WriteAndRead(shape, reference, name);
    }

    // Runs the shell `script` in a private mount namespace, with $1 the
    // folder `disk` (created here; the script may mount a tmpfs on it) and
    // $2 the program. `skipped` says what was refused where namespaces or
    // mounts are not allowed, after the test's own reason for needing them
    // (NeedsOwnMount); a script reports a failed mount with 99.
    struct MountRun {
        ProcessResult result;
        std::string skipped;
    };
    MountRun RunOnOwnMount(const std::string& script, const std::filesystem::path& disk,
                           std::chrono::milliseconds bound) {
        return RunOnOwnMount(script, disk, "it fills a disk of its own", bound);
    }
    MountRun RunOnOwnMount(const std::string& script, const std::filesystem::path& disk,
                           std::string_view because = "it fills a disk of its own",
                           std::chrono::milliseconds bound = kProcessBound) {
        std::filesystem::create_directory(disk);
        const std::vector<std::string> unshare{"unshare", "--mount", "--propagation", "private"};
        std::vector<std::string> probe = unshare;
        probe.push_back("true");
        const ProcessResult probed = RunProcess(probe, work(), logs.path());
        if (probed.status != 0)
            return {probed, NeedsOwnMount(because) + "; no private mount namespace here: " + probed.err};
        std::vector<std::string> run = unshare;
        run.insert(run.end(), {"sh", "-c", script, "sh", disk.string(), kCli});
        const ProcessResult result = RunProcess(run, work(), logs.path(), bound);
        if (result.status == 99)
            return {result, NeedsOwnMount(because) + "; no tmpfs could be mounted here: " + result.err};
        return {result, ""};
    }

    TempFolder logs;
};

}  // namespace cupolith
