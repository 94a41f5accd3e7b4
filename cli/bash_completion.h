// Bash completion for cupolith-cli, made from the option table at build
// time: the options, the catalogues' labels after --base, --slope and
// --window, preset names, and file names by type.
#pragma once

#include <string>

namespace cupolith {

std::string BashCompletion();

}  // namespace cupolith
