// A picture of the dome by POV-Ray: the small scene around NAME.INC, where
// to find POV-Ray, the exact command that renders the scene, and a runner
// for that command.
//
// The command is an argument vector, run without a shell, in the scene's
// own folder with fixed relative file names: no text from outside (a dome
// name, a folder with blanks or quotes) can change what POV-Ray is asked to
// do, and POV-Ray's file restrictions, which always allow the current
// folder, never refuse the scene or the picture.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/dome_shape.h"

namespace cupolith {

struct PreviewMesh;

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

// How the dome is framed, in the scene's camera and in the preview's
// starting view alike: looking at the centre of the dome's bounding box
// from the front, raised by the elevation, far enough for a sphere of the
// given radius about that centre to fit within the half angle.
inline constexpr double kViewHalfAngleDegrees = 17.5;  // of the narrower side
inline constexpr double kViewElevationDegrees = 20.0;
inline constexpr double kViewMargin = 1.08;

struct ViewFraming {
    Point3 center{0, 0, 0.5};  // dome space
    double radius = 1.0;       // no drawn point is farther from the centre
    double lowest = 0.0;       // the lowest z of any drawn point
};

// The framing of a sampled dome; a mesh without a finite point gets the
// framing of the unit hemisphere.
ViewFraming FrameMesh(const PreviewMesh& mesh);
// The same for the record's current shape, sampled as the preview does.
ViewFraming FrameDome(const CDomeShape& shape);

// "WxH" such as "320x240" (an "X" too), each side within the limits;
// nothing for any other text.
std::optional<RenderSize> ParseRenderSize(std::string_view text);

// The scene text: the include file, a camera that frames the dome as the
// preview's default view does, two lights, a ground plane under the rim,
// and NAME_Wire and NAME_Face as the record writes them. The identifier is
// the one the include file declares (DomeIdentifier of the dome name); it
// must be made of ASCII letters, digits and underscores, else
// std::invalid_argument is thrown.
std::string RenderSceneText(const CDomeShape& shape, std::string_view identifier);

// POV-Ray as the user set it (a path, or a bare name looked up in the
// search path), else "povray" looked up in the search path. searchPath is
// a PATH-style list; nothing when no executable file is found.
std::optional<std::filesystem::path> FindPovray(std::string_view userSetting, std::string_view searchPath);
// The same with the process's PATH (an unset PATH finds nothing).
std::optional<std::filesystem::path> FindPovray(std::string_view userSetting = {});

// The argument vector, program first, that renders kSceneFileName into
// kPictureFileName as PNG at the given size, without a display window,
// when run in the render folder. Throws std::invalid_argument for a size
// outside the limits.
std::vector<std::string> PovrayCommand(const std::filesystem::path& povray, RenderSize size);

struct RenderRun {
    bool started = false;   // the program could be started at all
    int exitStatus = -1;    // the exit code, or 128 + signal
    std::string errorText;  // POV-Ray's last error lines, or why it did not start
    bool Succeeded() const { return started && exitStatus == 0; }
};

// Runs the command in folder, stdin from /dev/null, stdout and stderr into
// folder/kRenderLogName, and waits for it.
RenderRun RunRenderCommand(const std::vector<std::string>& command, const std::filesystem::path& folder);

// A picture of the dome in png, as the command line's --render makes it:
// NAME.INC and the scene in a fresh temporary folder, POV-Ray run there,
// then the picture put in place whole (an existing png is replaced only by
// a complete picture) and the folder removed. POV-Ray's own failures come
// back in the result; the include file's errors (FileError, GridTooLarge)
// and a picture that cannot be put in place (FileError) are thrown. With
// Face and Wire both off nothing runs and the result says so.
RenderRun RenderDomePicture(CDomeShape& shape, std::string_view name, const std::filesystem::path& png, RenderSize size,
                            const std::filesystem::path& povray);

// The lines of a POV-Ray log worth showing a user after a failure: the
// parse or render errors, or the last lines when there is no error line.
std::string LastErrorLines(std::string_view log);

}  // namespace cupolith
