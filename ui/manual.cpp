/*
 * Looks for the manual relative to the program's directory, then at a path fixed at build time.
 */
#include "ui/manual.h"

namespace cupolith {

namespace {

bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error);
}

}  // namespace

std::optional<std::filesystem::path> ManualFile(const std::filesystem::path& program) {
    const std::filesystem::path installed = program.parent_path() / CUPOLITH_INSTALLED_MANUAL;
    // An empty program would leave a path relative to the current directory, so it skips the
    // installed manual.
    if (!program.empty() && IsFile(installed)) return installed.lexically_normal();
    const std::filesystem::path source = CUPOLITH_SOURCE_MANUAL;
    if (IsFile(source)) return source;
    return std::nullopt;
}

}  // namespace cupolith
