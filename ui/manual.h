// The manual that comes with the program: README.md (with the pictures and
// the documents it links to), installed in PREFIX/share/doc/Cupolith and
// found from the running program's own path; a program run from its build
// tree takes the source tree's.
#pragma once

#include <filesystem>
#include <optional>

#include "presets/preset_library.h"

namespace cupolith {

// The manual for a program at `program`: the installed one when it is
// there, else the source tree's; none when neither is.
std::optional<std::filesystem::path> ManualFile(const std::filesystem::path& program = RunningProgram());

}  // namespace cupolith
