// The face formats a dome can be written in, their names and their files.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace cupolith {

enum class FaceFormat { Union, Mesh2, Obj, Gltf, Stl, ThreeMf };

// "inc", "mesh2", "obj", "gltf", "stl" and "3mf", the names the command line
// takes.
std::string_view FaceFormatName(FaceFormat format);
std::optional<FaceFormat> ParseFaceFormat(std::string_view name);

// The extension of the format's file: ".INC" for the include files, else
// the format's own (".obj", ".stl", ".3mf", ".glb").
std::string_view DomeFileExtension(FaceFormat format);

// The file the format writes for the dome name in folder (empty: the
// current one), made absolute when it can be: NAME.INC, NAME.obj and so on.
std::filesystem::path DomeFilePath(std::string_view name, const std::filesystem::path& folder, FaceFormat format);

// STL and 3MF: the solid and the lattice, in millimetres.
bool IsPrintFormat(FaceFormat format);

}  // namespace cupolith
