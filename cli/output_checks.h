// What cupolith-cli checks before it writes anything, so that a run that
// cannot succeed leaves every file as it was: the files it is asked to
// write are apart and replaceable, and the temporary folder of a render
// can take it; and, at the end, that standard output took what was printed.
#pragma once

#include <optional>
#include <string>

#include "cli/cli_options.h"
#include "cli/command_line_dome.h"

namespace cupolith {

struct OutputProblem {
    bool usage;  // a bad command line (status 2), else a file error (1)
    std::string message;
};

// --save or --render naming the include file of the run, or each other,
// is a usage error; a --save or --render target that is not a regular
// file, and a temporary folder (TMPDIR) that is missing, not writable or
// too small for the render, are file errors.
std::optional<OutputProblem> CheckOutputs(const CliOptions& options, const CommandLineDome& dome);

// Keeps what is printed to a file or a pipe until the end, where
// FlushStandardOutput sees a failure with its reason.
void HoldStandardOutput();

// Flushes standard output; the message when it could not take it all.
std::optional<std::string> FlushStandardOutput();

}  // namespace cupolith
