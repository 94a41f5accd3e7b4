#include "formats/face_format.h"

#include <string>

#include "formats/file_frame.h"
#include "text/dome_identifier.h"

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
    for (FaceFormat format : {FaceFormat::Union, FaceFormat::Mesh2, FaceFormat::Obj, FaceFormat::Gltf, FaceFormat::Stl,
                              FaceFormat::ThreeMf})
        if (name == FaceFormatName(format)) return format;
    return std::nullopt;
}

std::string_view DomeFileExtension(FaceFormat format) {
    switch (format) {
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

}  // namespace cupolith
