// Folders of the tests' own, and small shell scripts standing in for POV-Ray.
#pragma once

#include <sys/stat.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace cupolith {

inline std::filesystem::path WriteScript(const std::filesystem::path& path, const std::string& body) {
    WriteFile(path, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

}  // namespace cupolith
