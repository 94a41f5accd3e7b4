// The dome a command line describes: the parameter file of --load as the
// base, every option on the line over it, then the copy the window makes
// before it writes. So a loaded file gives the include file, and saves back
// the parameter file, that the window would give for the same values.
#pragma once

#include <string>
#include <vector>

#include "cli/cli_options.h"
#include "geometry/dome_shape.h"

namespace cupolith {

struct CommandLineDome {
    CDomeShape shape;  // functions selected, totals as the window keeps them
    std::string name;  // bytes: --name, else the loaded file's name line
    // Things the user should know that do not stop the run (a short file,
    // a catalogue index no entry has), one line each.
    std::vector<std::string> warnings;
};

// Throws FileError when the file of --load cannot be read (exit status 1),
// and UsageError when the result holds a value the window would refuse at
// its next reading, or, with --save, anything that --load would refuse in
// the file it writes (exit status 2).
CommandLineDome BuildDome(const CliOptions& options);

}  // namespace cupolith
