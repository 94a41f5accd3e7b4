/*
 * Keeps one constant table with a row for each face format and answers questions about a format
 * from it. Lookups by enum value index the table directly, while a name is searched for row by
 * row. Indexing works only while row k holds the enumerator of value k, so checks at compile time
 * stop the build when rows are out of order, lack their words or share a name. The table never
 * changes at run time, so the lookups need no set-up and no order of calls.
 */
#include "formats/face_format.h"

#include <algorithm>
#include <array>
#include <string>

#include "formats/file_frame.h"
#include "formats/gltf_writer.h"
#include "formats/include_writer.h"
#include "formats/mesh2_writer.h"
#include "formats/obj_writer.h"
#include "formats/stl_writer.h"
#include "formats/threemf_writer.h"
#include "text/dome_identifier.h"

namespace cupolith {

namespace {

// Union and Mesh2 share the extension .INC, so an extension alone does not identify a format, and
// both give the same path for one dome name and folder.
constexpr std::array kFaceFormats = {
    FaceFormatEntry{.format = FaceFormat::Union,
                    .name = "inc",
                    .extension = ".INC",
                    .label = "&Union",
                    .noun = "include file",
                    .help = "a union of triangles (inc, the default)",
                    .print = false,
                    .write = WriteIncludeDome,
                    .bound = IncludeSizeBound},
    FaceFormatEntry{.format = FaceFormat::Mesh2,
                    .name = "mesh2",
                    .extension = ".INC",
                    .label = "&mesh2",
                    .noun = "include file",
                    .help = "a mesh2 in NAME.INC",
                    .print = false,
                    .write = WriteMesh2Dome,
                    .bound = Mesh2SizeBound},
    FaceFormatEntry{.format = FaceFormat::Obj,
                    .name = "obj",
                    .extension = ".obj",
                    .label = "&OBJ",
                    .noun = "OBJ file",
                    .help = "NAME.obj",
                    .print = false,
                    .write = WriteObjDome,
                    .bound = ObjSizeBound},
    FaceFormatEntry{.format = FaceFormat::Gltf,
                    .name = "gltf",
                    .extension = ".glb",
                    .label = "&glTF",
                    .noun = "glTF file",
                    .help = "NAME.glb",
                    .print = false,
                    .write = WriteGltfDome,
                    .bound = GltfSizeBound},
    FaceFormatEntry{.format = FaceFormat::Stl,
                    .name = "stl",
                    .extension = ".stl",
                    .label = "&STL",
                    .noun = "STL file",
                    .help = "NAME.stl",
                    .print = true,
                    .write = WriteStlDome,
                    .bound = StlSizeBound},
    FaceFormatEntry{.format = FaceFormat::ThreeMf,
                    .name = "3mf",
                    .extension = ".3mf",
                    .label = "&3MF",
                    .noun = "3MF file",
                    .help = "NAME.3mf",
                    .print = true,
                    .write = Write3mfDome,
                    .bound = ThreeMfSizeBound},
};

// FaceFormatOf looks a format up by its place.
constexpr bool InTheEnumsOrder() {
    // Obj, for example, has the value 2 and must be the third row. The loop runs over rows, not
    // enumerators, so a new enumerator needs its row added by hand.
    for (std::size_t k = 0; k < kFaceFormats.size(); ++k)
        if (static_cast<std::size_t>(kFaceFormats[k].format) != k) return false;
    return true;
}
static_assert(InTheEnumsOrder(), "the table of formats lists them in the order of FaceFormat");

// A row without its words would be found only where they are shown.
constexpr bool EveryRowComplete() {
    // The test for a leading dot also rejects an empty extension, just as the search for '&'
    // rejects an empty label.
    return std::all_of(std::begin(kFaceFormats), std::end(kFaceFormats), [](const FaceFormatEntry& entry) {
        return !entry.name.empty() && entry.extension.starts_with('.') &&
               entry.label.find('&') != std::string_view::npos && !entry.noun.empty() && !entry.help.empty();
    });
}
static_assert(EveryRowComplete(), "every format has its names and words");

// --format takes one format by each name.
constexpr bool NamesDiffer() {
    // Starting b after a compares each pair once and no row with itself. With equal names
    // ParseFaceFormat would only ever return the earlier row.
    for (std::size_t a = 0; a < kFaceFormats.size(); ++a)
        for (std::size_t b = a + 1; b < kFaceFormats.size(); ++b)
            if (kFaceFormats[a].name == kFaceFormats[b].name) return false;
    return true;
}
static_assert(NamesDiffer(), "every format has a name of its own");

}  // namespace

std::span<const FaceFormatEntry> FaceFormats() { return kFaceFormats; }

// For a value past the last row, such as an integer 6 cast to FaceFormat, at() throws
// std::out_of_range instead of reading beyond the table. The reference stays valid for the whole
// run.
const FaceFormatEntry& FaceFormatOf(FaceFormat format) { return kFaceFormats.at(static_cast<std::size_t>(format)); }

std::string_view FaceFormatName(FaceFormat format) { return FaceFormatOf(format).name; }

// The match is exact, case included: "stl" gives Stl, while "STL" or an empty name gives nullopt.
std::optional<FaceFormat> ParseFaceFormat(std::string_view name) {
    for (const FaceFormatEntry& entry : kFaceFormats)
        if (entry.name == name) return entry.format;
    return std::nullopt;
}

std::string_view DomeFileExtension(FaceFormat format) { return FaceFormatOf(format).extension; }

std::filesystem::path DomeFilePath(std::string_view name, const std::filesystem::path& folder, FaceFormat format) {
    // WriteFileFrame joins identifier and extension in the same way, so both give one path for the
    // same name, folder and extension.
    return TargetPath(folder, DomeIdentifier(name) + std::string(DomeFileExtension(format)));
}

bool IsPrintFormat(FaceFormat format) { return FaceFormatOf(format).print; }

}  // namespace cupolith
