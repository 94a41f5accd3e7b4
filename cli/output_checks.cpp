/*
 * Refuses a run whose outputs would collide or could not be written. CheckOutputs gathers the
 * paths the run will write, then checks that they are apart, that existing targets can be replaced
 * and, for a render, that the temporary folder can take it. The first problem found ends the
 * checks and is returned with the flag that tells a usage error from a file error. Standard output
 * is handled as a pair of calls: HoldStandardOutput before printing, FlushStandardOutput after it.
 */
#include "cli/output_checks.h"
#include "cli/quoted.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <system_error>
#include <vector>

#include "formats/dome_writer.h"
#include "formats/include_writer.h"
#include "io/file_error.h"
#include "io/free_space.h"
#include "io/replaced_file.h"
#include "render/render_folder.h"
#include "render/render_room.h"

namespace cupolith {

namespace {

// Where a write to the path lands, links followed, as one spelling.
std::filesystem::path Landing(const std::filesystem::path& path) {
    std::filesystem::path landing = path;
    try {
        landing = FindReplacedFile(path).path;
    } catch (const FileError&) {
        // Told by the write itself.
    }
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(landing, error);
    if (error) return landing.lexically_normal();
    // weakly_canonical resolves the part that exists and only normalises the rest, so an output
    // not yet written still gets a comparable path.
    std::filesystem::path canonical = std::filesystem::weakly_canonical(absolute, error);
    return error ? absolute.lexically_normal() : canonical;
}

bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code error;
    // True for two names of one existing file; when neither exists it reports an error instead,
    // and the comparison of landings decides.
    if (std::filesystem::equivalent(a, b, error)) return true;
    return Landing(a) == Landing(b);
}

struct Output {
    std::string option;
    std::filesystem::path path;
};

// Compares each pair once and blames the later output: with the include file first and --save
// second on the same path, the message reads --save "x.inc" is the include file of this run.
std::optional<OutputProblem> CheckApart(const std::vector<Output>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (!SameFile(outputs[i].path, outputs[j].path)) continue;
            return OutputProblem{true, outputs[j].option + " " + Quoted(outputs[j].path) + " is " + outputs[i].option +
                                           " of this run: one file cannot hold both"};
        }
    }
    return std::nullopt;
}

// Only what is there and is no regular file: a folder that is missing or
// cannot be looked into is told by the write, in its turn.
std::optional<OutputProblem> CheckReplaceable(const std::optional<std::filesystem::path>& path) {
    if (!path) return std::nullopt;
    try {
        if (!FindReplacedFile(*path).existing) return std::nullopt;
    } catch (const FileError&) {
        return std::nullopt;
    }
    try {
        // Called for its exception alone, whose text becomes the message.
        FindReplaceableFile(*path);
    } catch (const FileError& error) {
        return OutputProblem{false, error.what()};
    }
    return std::nullopt;
}

// As POV-Ray is looked for before anything is written, so is the folder
// the render works in: the include file and the picture go there first.
std::optional<OutputProblem> CheckRenderFolder(const CliOptions& options, const CommandLineDome& dome) {
    const std::filesystem::path temporary = TemporaryFolder();
    std::error_code error;
    if (!std::filesystem::is_directory(temporary, error))
        return OutputProblem{false,
                             "--render: the temporary folder " + Quoted(temporary) + " (TMPDIR) is not a folder"};
    if (::access(temporary.c_str(), W_OK | X_OK) != 0)
        return OutputProblem{false, "--render: cannot write in the temporary folder " + Quoted(temporary) +
                                        " (TMPDIR): " + std::strerror(errno)};
    std::uint64_t needed = 0;
    try {
        const RenderSize size = options.renderSize.value_or(kDefaultPictureSize);
        needed = RenderRoomBound(dome.shape, dome.name, size);
    } catch (const GridTooLarge& tooLarge) {
        return OutputProblem{true, tooLarge.what()};
    }
    // What renders killed outright left there is room for this one.
    RemoveAbandonedRenderFolders(temporary);
    // Asked after the clearing above, so that the space it frees counts; when the figure is
    // unknown, the render is let through.
    const std::optional<std::uint64_t> available = FreeBytesIn(temporary);
    if (available && needed > *available)
        return OutputProblem{false, "--render: the temporary folder " + Quoted(temporary) + " (TMPDIR) has " +
                                        ByteCountText(*available) + " free, and the render may take up to " +
                                        ByteCountText(needed)};
    return std::nullopt;
}

}  // namespace

std::optional<OutputProblem> CheckOutputs(const CliOptions& options, const CommandLineDome& dome) {
    std::vector<Output> outputs;
    // With noInclude, or with neither face nor wire, no include file is among the outputs, and
    // --save may take its path.
    const bool include = !options.noInclude && (dome.shape.m_Face != 0 || dome.shape.m_Wire != 0);
    if (include) outputs.push_back({"the include file", DomeFilePath(dome.name, options.outputDir, options.format)});
    if (options.save) outputs.push_back({"--save", *options.save});
    if (options.render) outputs.push_back({"--render", *options.render});
    if (auto problem = CheckApart(outputs)) return problem;
    if (auto problem = CheckReplaceable(options.save)) return problem;
    if (auto problem = CheckReplaceable(options.render)) return problem;
    // Last because it deletes leftover folders: a run refused above removes nothing.
    if (options.render) return CheckRenderFolder(options, dome);
    return std::nullopt;
}

// Must run before anything is printed, as setvbuf requires. The buffer is static because stdout
// goes on using it after the return.
void HoldStandardOutput() {
    static char buffer[1 << 16];
    if (::isatty(STDOUT_FILENO) != 1) std::setvbuf(stdout, buffer, _IOFBF, sizeof buffer);
}

std::optional<std::string> FlushStandardOutput() {
    errno = 0;
    // The stream's flush is stdio's, which reports the errno first.
    std::cout.flush();
    // ferror also remembers a write that failed earlier, when the buffer filled up; errno may then
    // be 0, and the message ends in "write error".
    if (std::fflush(stdout) == 0 && !std::ferror(stdout) && std::cout.good()) return std::nullopt;
    const int error = errno;
    return std::string("cannot write to standard output: ") + (error != 0 ? std::strerror(error) : "write error");
}

}  // namespace cupolith
