// The one call that writes a dome in the face format the user chose: the
// union of triangles of NAME.INC (the default, which every existing scene
// includes), the same file with the faces as a mesh2, NAME.obj, NAME.glb, or
// for printing NAME.stl and NAME.3mf.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

#include "geometry/dome_shape.h"
#include "output/print_writer.h"
#include "output/write_options.h"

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

// Union calls WriteIncludeFile as it is; the others behave the same way
// (nothing written with Face and Wire both off, the previous file kept on
// any failure, GridTooLarge before any file is touched). The print formats
// take their wall and size from the shape's m_Thickness and m_SizeMm.
PrintReport WriteDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format);

// STL and 3MF: the solid and the lattice, in millimetres.
bool IsPrintFormat(FaceFormat format);

}  // namespace cupolith
