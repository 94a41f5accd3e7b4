// Where to find POV-Ray and the exact command that renders the scene.
//
// The command is an argument vector, run without a shell, in the render
// folder with fixed relative file names: no text from outside (a dome
// name, a folder with blanks or quotes) can change what POV-Ray is asked to
// do, and POV-Ray's file restrictions, which always allow the current
// folder, never refuse the scene or the picture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cupolith {

// The fixed names inside a render folder.
inline constexpr std::string_view kSceneFileName = "cupolith_scene.pov";
inline constexpr std::string_view kPictureFileName = "cupolith_render.png";
inline constexpr std::string_view kRenderLogName = "povray.log";

struct RenderSize {
    int width = 320;
    int height = 240;
};

// The limits of a picture size, in pixels, bounds included.
inline constexpr int kMinRenderSide = 8;
inline constexpr int kMaxRenderSide = 8192;

// POV-Ray as the user set it (a path, or a bare name looked up in the
// search path), else "povray" looked up in the search path. searchPath is
// a PATH-style list whose relative entries are passed over; nothing when
// no executable file is found.
std::optional<std::filesystem::path> FindPovray(std::string_view userSetting, std::string_view searchPath);
// The same with the process's PATH (an unset PATH finds nothing).
std::optional<std::filesystem::path> FindPovray(std::string_view userSetting = {});

// The variable that names POV-Ray when the user has not chosen one.
inline constexpr const char* kPovrayVariable = "CUPOLITH_POVRAY";
// Its value, empty when it is unset.
std::string PovrayFromEnvironment();

// Why no POV-Ray was found for this setting ("" is the search path's).
std::string PovrayNotFoundText(std::string_view userSetting);

// The variable that tells POV-Ray where its own temporary files go.
inline constexpr std::string_view kPovrayTemporaryVariable = "POV_TEMP_DIR";

// The argument vector, program first, that renders kSceneFileName as PNG
// at the given size, without a display window, when run in the render
// folder. The picture comes on standard output, which RunRenderCommand
// puts in kPictureFileName: POV-Ray keeps no render state file (as large
// as the picture's pixels in floats, 20 bytes each) for a picture it
// writes there, as it does beside a named one. Throws
// std::invalid_argument for a size outside the limits.
std::vector<std::string> PovrayCommand(const std::filesystem::path& povray, RenderSize size);

}  // namespace cupolith
