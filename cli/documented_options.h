// What the manual page and the shell completion know of cupolith-cli: the
// option table and the help text's prose, read through this one seam so
// that neither can tell a different story from --help.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace cupolith {

struct DocumentedOption {
    std::string_view name;      // "--sides"
    std::string_view argument;  // "N"; empty for a switch
    std::string_view help;
    std::string_view accepts;  // what a value may be; empty for a switch
};

struct CliDocumentation {
    std::vector<DocumentedOption> options;  // in --help's order
    std::string description;                // --help's first paragraph, after the usage line
    std::string closing;                    // its last paragraph: the exit status
};

CliDocumentation DocumentCommandLine();

}  // namespace cupolith
