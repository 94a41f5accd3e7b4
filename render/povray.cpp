/*
 * Locates the POV-Ray program and builds the argument list that renders a scene to standard
 * output. The two-argument FindPovray does the search on the strings it is given, while the
 * one-argument form supplies PATH from the environment. PovrayNotFoundText words a failed search
 * for the same user setting.
 */
#include "render/povray.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

namespace cupolith {

namespace {

bool IsExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    // Folders usually carry execute permission too, so the regular-file test is what keeps them
    // out; stat follows symbolic links, so a link to a program passes.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> FindPovray(std::string_view userSetting, std::string_view searchPath) {
    const std::string wanted = userSetting.empty() ? std::string("povray") : std::string(userSetting);
    if (wanted.find('/') != std::string::npos) {
        // A setting with a slash is a path and skips the search; making it absolute keeps the
        // result valid if the working directory changes later.
        const std::filesystem::path path = std::filesystem::absolute(wanted);
        return IsExecutableFile(path) ? std::optional(path) : std::nullopt;
    }
    // An empty or relative element would mean a folder below wherever the
    // user happens to be: a program is never taken from there.
    std::size_t start = 0;
    // For "/usr/bin:/bin" the elements span 0 to 8 and 9 to 13; start then becomes 14, past the
    // size of 13, which ends the loop.
    while (start <= searchPath.size()) {
        std::size_t end = searchPath.find(':', start);
        if (end == std::string_view::npos) {
            end = searchPath.size();
        }
        const std::string_view folder = searchPath.substr(start, end - start);
        if (!folder.empty() && folder[0] == '/') {
            const std::filesystem::path candidate = std::filesystem::path(folder) / wanted;
            if (IsExecutableFile(candidate)) {
                return candidate;
            }
        }
        start = end + 1;
    }
    return std::nullopt;
}

std::optional<std::filesystem::path> FindPovray(std::string_view userSetting) {
    const char* path = std::getenv("PATH");
    // PATH may be unset, and a string_view must not be built from a null pointer; an empty search
    // path finds nothing.
    return FindPovray(userSetting, path != nullptr ? std::string_view(path) : std::string_view());
}

std::string PovrayFromEnvironment() {
    const char* value = std::getenv(kPovrayVariable);
    return value != nullptr ? std::string(value) : std::string();
}

std::string PovrayNotFoundText(std::string_view userSetting) {
    if (userSetting.empty()) {
        return "POV-Ray was not found: no program \"povray\" on the search path (PATH)";
    }
    return "POV-Ray was not found at \"" + std::string(userSetting) + "\"";
}

std::vector<std::string> PovrayCommand(const std::filesystem::path& povray, RenderSize size) {
    // Both bounds are accepted, and a bad size throws before any argument is built.
    if (size.width < kMinRenderSide || size.width > kMaxRenderSide || size.height < kMinRenderSide ||
        size.height > kMaxRenderSide) {
        throw std::invalid_argument("The picture size must be between " + std::to_string(kMinRenderSide) + " and " +
                                    std::to_string(kMaxRenderSide) + " pixels a side");
    }
    return {
        povray.string(),
        "-D",  // no display window
        "-P",  // no pause at the end
        "+I" + std::string(kSceneFileName),
        "+O-",  // the picture on standard output
        "+FN",  // PNG
        "+W" + std::to_string(size.width),
        "+H" + std::to_string(size.height),
        "+A0.3",
    };
}

}  // namespace cupolith
