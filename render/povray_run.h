// Running POV-Ray: a process of its own in the render folder, watched
// while it works, stopped at once when its caller asks.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace cupolith {

enum class RenderStage { Writing, Parsing, Rendering };

// What the user is told a render is doing.
std::string_view RenderStageText(RenderStage stage);

// How a caller follows a render and stops it; both may be empty.
struct RenderWatch {
    // Asked now and then; true stops the render: POV-Ray's whole process
    // group is killed, or the include file's writing cancelled.
    std::function<bool()> stop;
    // The stage and the share done, 0 to 100, or -1 while it is unknown.
    std::function<void(RenderStage stage, int percent)> progress;
};

struct RenderRun {
    bool started = false;    // the program could be started at all
    int exitStatus = -1;     // the exit code, or 128 + signal
    bool stopped = false;    // the watch stopped it
    bool noPicture = false;  // it exited 0 and left no picture fit to show
    std::string errorText;   // POV-Ray's last error lines, or why it did not start
    bool Succeeded() const { return started && exitStatus == 0 && !stopped && !noPicture; }
};

// What a user is told of a run that did not succeed, the same in the
// window and on the command line.
std::string RenderFailureText(const RenderRun& run);

// Runs the command in folder, in a process group of its own, stdin from
// /dev/null, stdout into folder/kPictureFileName (removed when nothing
// came), stderr into folder/kRenderLogName, POV-Ray's temporary files
// (kPovrayTemporaryVariable) in folder too, and waits for it, telling the
// watch how far it is. The program is killed when the thread that runs
// this ends first, the whole process killed by SIGKILL included.
RenderRun RunRenderCommand(const std::vector<std::string>& command, const std::filesystem::path& folder,
                           const RenderWatch& watch = {});

}  // namespace cupolith
