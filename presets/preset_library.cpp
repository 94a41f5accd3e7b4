/*
 * Finds the preset folder from a program path, lists its parameter files, and looks one up by
 * name. FindPreset builds on ListPresets, which builds on PresetFolder, and the folder is read
 * anew on each call. A missing folder gives an empty result, not an error.
 */
#include "presets/preset_library.h"

#include <algorithm>
#include <cctype>
#include <system_error>

namespace cupolith {

namespace {

bool IsPresetFile(const std::filesystem::directory_entry& entry) {
    std::error_code error;
    if (!entry.is_regular_file(error)) return false;
    std::string extension = entry.path().extension().string();
    // The unsigned char parameter matters: toupper is undefined for negative values other than
    // EOF, which bytes above 127 become where char is signed.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return std::toupper(c); });
    return extension == ".DOM";
}

bool SameLetters(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](unsigned char x, unsigned char y) { return std::tolower(x) == std::tolower(y); });
}

bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

}  // namespace

std::filesystem::path RunningProgram() {
    std::error_code error;
    return std::filesystem::read_symlink("/proc/self/exe", error);
}

std::optional<std::filesystem::path> PresetFolder(const std::filesystem::path& program) {
    const std::filesystem::path installed = program.parent_path() / CUPOLITH_INSTALLED_PRESETS;
    // RunningProgram returns an empty path when the link cannot be read; without the emptiness
    // test, a relative installed path would then be looked up from the current directory.
    if (!program.empty() && IsFolder(installed)) return installed.lexically_normal();
    const std::filesystem::path source = CUPOLITH_SOURCE_PRESETS;
    if (IsFolder(source)) return source;
    return std::nullopt;
}

std::vector<Preset> ListPresets(const std::filesystem::path& program) {
    std::vector<Preset> presets;
    const std::optional<std::filesystem::path> folder = PresetFolder(program);
    if (!folder) return presets;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(*folder, error))
        if (IsPresetFile(entry)) presets.push_back({entry.path().stem().string(), entry.path()});
    // Directory order is unspecified, so the sort also settles FindPreset's choice: byte order
    // puts "Onion" before "onion", and the first match wins.
    std::sort(presets.begin(), presets.end(), [](const Preset& a, const Preset& b) { return a.name < b.name; });
    return presets;
}

std::optional<Preset> FindPreset(std::string_view name, const std::filesystem::path& program) {
    for (Preset& preset : ListPresets(program))
        if (SameLetters(preset.name, name)) return std::move(preset);
    return std::nullopt;
}

}  // namespace cupolith
