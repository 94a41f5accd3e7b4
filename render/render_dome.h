// A picture of the dome by POV-Ray, the one pipeline of the command line's
// --render and the window's Render: NAME.INC and the scene in a render
// folder of their own, POV-Ray run there, its picture taken, the folder
// removed.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "formats/dome_writer.h"
#include "geometry/dome_shape.h"
#include "render/povray.h"
#include "render/povray_run.h"

namespace cupolith {

// The wordings of a render's own failures.
inline constexpr std::string_view kNothingToRenderText = "Face and Wire are both off: there is nothing to render";
inline constexpr std::string_view kNoPictureText = "POV-Ray finished but wrote no picture";
// For a file that is not a PNG of the size asked for.
std::string NotThePictureText(RenderSize size);

// The size in a PNG file's header; nothing when the bytes do not start as
// a PNG file does (signature, then the IHDR chunk).
std::optional<RenderSize> PngSize(std::string_view bytes);

struct RenderedPicture {
    RenderRun run;    // how POV-Ray ran, or why it did not
    std::string png;  // the picture's bytes when run.Succeeded()
};

// The faces' format POV-Ray reads: a mesh2, which it parses and traces
// several times faster than the union of triangles and draws the same.
inline constexpr FaceFormat kRenderFaceFormat = FaceFormat::Mesh2;

// Renders the shape's current fields at the given size, the faces in
// kRenderFaceFormat; the union (FaceFormat::Union) stays for comparison.
// POV-Ray's own failures, a picture that is not a PNG of that size, a stop
// by the watch and a dome with Face and Wire both off (POV-Ray is then not
// started) come back in the result; the include file's errors (FileError,
// GridTooLarge) are thrown.
RenderedPicture RenderDome(CDomeShape& shape, std::string_view name, RenderSize size,
                           const std::filesystem::path& povray, const RenderWatch& watch = {},
                           FaceFormat format = kRenderFaceFormat);

// The same, the picture then put in place in png whole: an existing file
// is replaced only by a complete picture, and a picture that cannot be put
// in place is thrown as FileError.
RenderRun RenderDomePicture(CDomeShape& shape, std::string_view name, const std::filesystem::path& png, RenderSize size,
                            const std::filesystem::path& povray, const RenderWatch& watch = {});

}  // namespace cupolith
