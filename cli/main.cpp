// cupolith-cli: the dome writer without a window, for scripts and batches.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "cli/bash_completion.h"
#include "cli/cli_options.h"
#include "cli/command_line_dome.h"
#include "cli/man_page.h"
#include "cli/output_checks.h"
#include "cli/progress_line.h"
#include "formats/dome_writer.h"
#include "formats/face_format.h"
#include "formats/include_writer.h"
#include "formats/print_writer.h"
#include "geometry/catalogue.h"
#include "io/file_error.h"
#include "io/stop_signals.h"
#include "params/dome_file.h"
#include "presets/preset_library.h"
#include "render/render_dome.h"

using namespace cupolith;

namespace {

constexpr int kExitWritten = 0;
constexpr int kExitFileError = 1;
constexpr int kExitUsage = 2;

void PrintCatalogues() {
    for (Catalogue catalogue : {Catalogue::Base, Catalogue::Slope, Catalogue::Window}) {
        for (int i = 0; i < CatalogueSize(catalogue); ++i)
            std::cout << CatalogueName(catalogue) << '\t' << i << '\t' << *CatalogueLabel(catalogue, i) << '\n';
    }
}

void PrintPresets() {
    for (const Preset& preset : ListPresets()) std::cout << preset.name << '\n';
}

// Made at build time from the option table, so they cannot drift from it;
// not options a user needs, so --help leaves them out.
std::optional<std::string> GeneratedDocument(const std::vector<std::string_view>& arguments) {
    if (arguments.size() != 1) return std::nullopt;
    if (arguments[0] == "--man") return ManPage();
    if (arguments[0] == "--bash-completion") return BashCompletion();
    return std::nullopt;
}

int Fail(int status, const std::string& message) {
    std::cerr << "cupolith-cli: " << message << '\n';
    return status;
}

int WriteInclude(const CliOptions& options, CommandLineDome& dome) {
    CDomeShape& shape = dome.shape;
    const std::string_view file = FaceFormatOf(options.format).noun;
    if (shape.m_Face == 0 && shape.m_Wire == 0) {
        std::cerr << "cupolith-cli: Face and Wire are both off: no " << file << " to write\n";
        return kExitWritten;
    }
    if (FaceFormatOf(options.format).print)
        if (const std::optional<std::string> problem = PrintSettingsProblem(shape)) return Fail(kExitUsage, *problem);
    ProgressLine progressLine(isatty(STDERR_FILENO) == 1);
    WriteOptions include;
    include.folder = options.outputDir;
    include.threads = options.threads;
    include.progress = [&progressLine](std::uint64_t done, std::uint64_t total) {
        progressLine.Show(done, total);
        return true;
    };
    try {
        const PrintReport report = ::WriteDome(shape, dome.name, include, options.format);
        progressLine.End();
        std::cout << report.path.string() << '\n';
        if (report.leftOut > 0)
            std::cerr << "cupolith-cli: left out " << report.leftOut << " of " << report.elements + report.leftOut
                      << " elements whose coordinates are not finite or too large for the " << file
                      << "'s numbers: the parameters hit a singular value of the shape, or make it too large"
                      << (report.elements == 0 ? "; everything was left out, the file has nothing to draw\n" : "\n");
        for (const std::string& warning : PrintWarnings(report, shape.m_Thickness))
            std::cerr << "cupolith-cli: warning: " << warning << '\n';
        return kExitWritten;
    } catch (const GridTooLarge& error) {
        return Fail(kExitUsage, error.what());
    } catch (const FileError& error) {
        progressLine.End();
        return Fail(kExitFileError, error.what());
    }
}

// After the include file, so that a grid too large or a failed include
// leaves no parameter file describing a dome that was not written.
int SaveParameters(const std::filesystem::path& path, const CommandLineDome& dome) {
    std::filesystem::path written;
    try {
        written = SaveDomeFile(path, dome.shape, dome.name);
    } catch (const FileError& error) {
        return Fail(kExitFileError, error.what());
    }
    std::cout << std::filesystem::absolute(written).string() << '\n';
    return kExitWritten;
}

// POV-Ray as --povray or CUPOLITH_POVRAY names it, else on PATH.
std::optional<std::filesystem::path> FindRenderer(const CliOptions& options, std::string& notFound) {
    std::string setting;
    std::string where;
    if (options.povray) {
        setting = *options.povray;
        where = " (--povray)";
    } else if (setting = PovrayFromEnvironment(); !setting.empty()) {
        where = std::string(" (") + kPovrayVariable + ")";
    } else {
        where = "; install POV-Ray or name it with --povray";
    }
    notFound = PovrayNotFoundText(setting) + where;
    return FindPovray(setting);
}

int RenderPicture(const std::filesystem::path& png, const CliOptions& options, CommandLineDome& dome,
                  const std::filesystem::path& povray) {
    // A stop signal stops POV-Ray at once and leaves the previous picture:
    // the render only hears of it, and the process ends by it afterwards.
    const DeferredStop deferred;
    RenderWatch watch;
    watch.stop = [] { return StopSignalNoted() != 0; };
    RenderRun run;
    try {
        run = RenderDomePicture(dome.shape, dome.name, png, options.renderSize.value_or(kDefaultPictureSize), povray,
                                watch);
    } catch (const GridTooLarge& error) {
        return Fail(kExitUsage, error.what());
    } catch (const FileError& error) {
        return Fail(kExitFileError, error.what());
    }
    // POV-Ray is stopped and its folder gone already.
    if (StopSignalNoted() != 0) DieOfStopSignal();
    if (!run.Succeeded()) {
        const std::string text = RenderFailureText(run);
        return Fail(kExitFileError, run.started ? text : "--render: " + text);
    }
    std::cout << std::filesystem::absolute(png).string() << '\n';
    return kExitWritten;
}

int WriteDome(const CliOptions& options) {
    // Looked for first, so that a missing POV-Ray stops the run before any
    // file is written.
    std::optional<std::filesystem::path> povray;
    if (options.render) {
        std::string notFound;
        povray = FindRenderer(options, notFound);
        if (!povray) return Fail(kExitFileError, "--render: " + notFound);
        // The picture goes in last, after minutes of rendering perhaps: a
        // folder that is not there is told now, before anything is written.
        const std::filesystem::path folder = options.render->parent_path();
        std::error_code error;
        if (!folder.empty() && !std::filesystem::is_directory(folder, error))
            return Fail(kExitFileError, "--render: cannot write \"" + options.render->string() + "\": \"" +
                                            folder.string() + "\" is not a folder");
    }
    CommandLineDome dome;
    try {
        dome = BuildDome(options);
    } catch (const UsageError& error) {
        return Fail(kExitUsage, error.what());
    } catch (const FileError& error) {
        return Fail(kExitFileError, error.what());
    }
    for (const std::string& warning : dome.warnings) std::cerr << "cupolith-cli: warning: " << warning << '\n';
    if (const std::optional<OutputProblem> problem = CheckOutputs(options, dome))
        return Fail(problem->usage ? kExitUsage : kExitFileError, problem->message);
    if (options.noInclude) {
        if (!options.save && !options.render)
            std::cerr << "cupolith-cli: --no-include without --save: nothing to write\n";
    } else if (const int status = WriteInclude(options, dome); status != kExitWritten) {
        return status;
    }
    if (options.save) {
        if (const int status = SaveParameters(*options.save, dome); status != kExitWritten) return status;
    }
    // Last: the picture is the one step that depends on another program.
    return options.render ? RenderPicture(*options.render, options, dome, *povray) : kExitWritten;
}

int Run(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    if (const std::optional<std::string> document = GeneratedDocument(arguments)) {
        std::cout << *document;
        return kExitWritten;
    }
    CliOptions options;
    try {
        options = ParseCommandLine(arguments);
    } catch (const UsageError& error) {
        return Fail(kExitUsage, error.what());
    }
    switch (options.action) {
        case CliOptions::Action::Help: std::cout << UsageText(); return kExitWritten;
        case CliOptions::Action::Version: std::cout << "cupolith-cli " CUPOLITH_VERSION "\n"; return kExitWritten;
        case CliOptions::Action::List: PrintCatalogues(); return kExitWritten;
        case CliOptions::Action::ListPresets: PrintPresets(); return kExitWritten;
        case CliOptions::Action::Write: break;
    }
    CatchStopSignals();
    return WriteDome(options);
}

}  // namespace

int main(int argc, char** argv) {
    HoldStandardOutput();
    int status = kExitFileError;
    try {
        status = Run(argc, argv);
    } catch (const std::exception& error) {
        status = Fail(kExitFileError, error.what());
    }
    // What was printed must have reached its reader: a full disk or a
    // closed pipe behind standard output is a failure like any other.
    if (const std::optional<std::string> failed = FlushStandardOutput()) status = Fail(kExitFileError, *failed);
    return status;
}
