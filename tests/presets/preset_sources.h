// The gallery's parameter files as the source tree holds them.
#pragma once

#include <filesystem>

namespace cupolith {

inline const std::filesystem::path kSourcePresets = CUPOLITH_PRESETS_SOURCE;

}  // namespace cupolith
