// A value or a path in double quotes, as the command line's messages show
// what the user gave.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace cupolith {

inline std::string Quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }
inline std::string Quoted(const std::filesystem::path& path) { return Quoted(std::string_view(path.native())); }
inline std::string Quoted(const std::string& text) { return Quoted(std::string_view(text)); }
inline std::string Quoted(const char* text) { return Quoted(std::string_view(text)); }

}  // namespace cupolith
