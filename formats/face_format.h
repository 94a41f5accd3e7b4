// The face formats a dome can be written in, in one table: each format's
// name, file, words for the command line and the window, writer and bound
// of the room its file takes. Everything that lists or chooses formats (the
// writing, --format and its help, the man page, the bash completion, the
// window's Format group and its remembered choice) reads the table, so a
// format is added here and beside its writer, and nowhere else.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>

namespace cupolith {

class CDomeShape;
struct WriteOptions;
struct PrintReport;
struct GridPlan;  // mesh/grid_plan.h

// In the table's order, which is the window's and the help's.
enum class FaceFormat { Union, Mesh2, Obj, Gltf, Stl, ThreeMf };

// Writes the dome on the grids planned for it (formats/dome_writer.h tells
// the rules they all keep). The print formats take their wall and size
// from the shape's m_Thickness and m_SizeMm.
using DomeWriter = PrintReport(CDomeShape& shape, std::string_view name, const WriteOptions& options,
                               const GridPlan& grids);

// The most room the format's file takes for a dome with Face or Wire on,
// and whatever else is written while it is made (formats/size_bound.h), on
// the grids planned for it.
using SizeBound = std::uint64_t(const CDomeShape& shape, std::string_view name, const GridPlan& grids);

struct FaceFormatEntry {
    FaceFormat format;
    std::string_view name;       // what --format takes: "inc", "mesh2", "obj", ...
    std::string_view extension;  // of the file: ".INC", ".obj", ...
    std::string_view label;      // the window's radio button, '&' before its mnemonic: "&Union"
    std::string_view noun;       // the file in the window's messages: "include file", "OBJ file", ...
    std::string_view help;       // the file in --format's help: "NAME.obj", ...
    bool print;                  // the solid and the lattice in millimetres, for slicers
    // References, so that a row without its writer or its bound does not
    // compile.
    DomeWriter& write;
    SizeBound& bound;
};

// Every format, in the order of the enum.
std::span<const FaceFormatEntry> FaceFormats();

const FaceFormatEntry& FaceFormatOf(FaceFormat format);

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
