// The one call that writes a dome in the face format the user chose: the
// union of triangles of NAME.INC (the default, which every existing scene
// includes), the same file with the faces as a mesh2, or NAME.obj.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "geometry/dome_shape.h"
#include "output/write_options.h"

namespace cupolith {

enum class FaceFormat { Union, Mesh2, Obj };

// "inc", "mesh2" and "obj", the names the command line takes.
std::string_view FaceFormatName(FaceFormat format);
std::optional<FaceFormat> ParseFaceFormat(std::string_view name);

// ".INC", or ".obj" for the OBJ.
std::string_view DomeFileExtension(FaceFormat format);

// The file the format writes for the dome name in folder (empty: the
// current one), made absolute when it can be: NAME.INC, or NAME.obj.
std::filesystem::path DomeFilePath(std::string_view name, const std::filesystem::path& folder, FaceFormat format);

// Union calls WriteIncludeFile as it is; the others behave the same way
// (nothing written with Face and Wire both off, the previous file kept on
// any failure, GridTooLarge before any file is touched).
WriteReport WriteDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format);

}  // namespace cupolith
