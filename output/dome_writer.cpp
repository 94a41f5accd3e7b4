/*
 * Ties each face format to its command-line name, its file extension and the writer that produces
 * it. ParseFaceFormat inverts FaceFormatName by trying the formats in turn, so a name is spelled
 * in one place. The switches have no default: what they leave unhandled, a value outside the enum
 * included, drops to the include-file answer after them.
 */
#include "output/dome_writer.h"

#include "output/dome_identifier.h"
#include "output/file_frame.h"
#include "output/gltf_writer.h"
#include "output/include_writer.h"
#include "output/mesh2_writer.h"
#include "output/obj_writer.h"
#include "output/stl_writer.h"
#include "output/threemf_writer.h"

namespace cupolith {

std::string_view FaceFormatName(FaceFormat format) {
    switch (format) {
        case FaceFormat::Union: return "inc";
        case FaceFormat::Mesh2: return "mesh2";
        case FaceFormat::Obj: return "obj";
        case FaceFormat::Stl: return "stl";
        case FaceFormat::ThreeMf: return "3mf";
        case FaceFormat::Gltf: return "gltf";
    }
    return "inc";
}

std::optional<FaceFormat> ParseFaceFormat(std::string_view name) {
    // A new format must be added to this list by hand, or its name parses as nullopt. The
    // comparison is exact: "OBJ" does not match "obj".
    for (FaceFormat format : {FaceFormat::Union, FaceFormat::Mesh2, FaceFormat::Obj, FaceFormat::Gltf, FaceFormat::Stl,
                              FaceFormat::ThreeMf})
        if (name == FaceFormatName(format)) return format;
    return std::nullopt;
}

std::string_view DomeFileExtension(FaceFormat format) {
    switch (format) {
        // Both share .INC, so for one name and folder DomeFilePath gives both the same path.
        case FaceFormat::Union:
        case FaceFormat::Mesh2: break;
        case FaceFormat::Obj: return ".obj";
        case FaceFormat::Stl: return ".stl";
        case FaceFormat::ThreeMf: return ".3mf";
        case FaceFormat::Gltf: return ".glb";
    }
    return ".INC";
}

std::filesystem::path DomeFilePath(std::string_view name, const std::filesystem::path& folder, FaceFormat format) {
    return TargetPath(folder, DomeIdentifier(name) + std::string(DomeFileExtension(format)));
}

bool IsPrintFormat(FaceFormat format) { return format == FaceFormat::Stl || format == FaceFormat::ThreeMf; }

PrintReport WriteDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format) {
    const PrintSettings print{shape.m_Thickness, shape.m_SizeMm};
    switch (format) {
        case FaceFormat::Union: break;
        // The braces build a PrintReport from this writer's result alone; the two print writers
        // return theirs whole.
        case FaceFormat::Mesh2: return {WriteMesh2IncludeFile(shape, name, options)};
        case FaceFormat::Obj: return {WriteObjFile(shape, name, options)};
        case FaceFormat::Stl: return WriteStlFile(shape, name, options, print);
        case FaceFormat::ThreeMf: return Write3mfFile(shape, name, options, print);
        case FaceFormat::Gltf: return {WriteGltfFile(shape, name, options)};
    }
    return {WriteIncludeFile(shape, name, options)};
}

}  // namespace cupolith
