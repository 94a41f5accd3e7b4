// The gallery of named domes: parameter files (NAME.DOM) that come with
// the program. Installed, they live in PREFIX/share/cupolith/presets, found
// from the running program's own path; a program run from its build tree
// takes the source tree's presets/ folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cupolith {

struct Preset {
    std::string name;  // the file's name without ".DOM": "Onion"
    std::filesystem::path path;
};

// The folder the presets are read from for a program at `program`: the
// installed one when it exists, else the source tree's. None when neither
// exists.
std::optional<std::filesystem::path> PresetFolder(const std::filesystem::path& program);

// The running program's own path (/proc/self/exe).
std::filesystem::path RunningProgram();

// Every preset of the folder, in name order.
std::vector<Preset> ListPresets(const std::filesystem::path& program = RunningProgram());

// The preset of that name, letter case aside.
std::optional<Preset> FindPreset(std::string_view name, const std::filesystem::path& program = RunningProgram());

}  // namespace cupolith
