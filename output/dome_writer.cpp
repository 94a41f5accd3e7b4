#include "output/dome_writer.h"

#include "output/dome_identifier.h"
#include "output/file_frame.h"
#include "output/include_writer.h"
#include "output/mesh2_writer.h"
#include "output/obj_writer.h"

namespace cupolith {

std::string_view FaceFormatName(FaceFormat format) {
    switch (format) {
        case FaceFormat::Union: return "inc";
        case FaceFormat::Mesh2: return "mesh2";
        case FaceFormat::Obj: return "obj";
    }
    return "inc";
}

std::optional<FaceFormat> ParseFaceFormat(std::string_view name) {
    for (FaceFormat format : {FaceFormat::Union, FaceFormat::Mesh2, FaceFormat::Obj})
        if (name == FaceFormatName(format)) return format;
    return std::nullopt;
}

std::string_view DomeFileExtension(FaceFormat format) { return format == FaceFormat::Obj ? ".obj" : ".INC"; }

std::filesystem::path DomeFilePath(std::string_view name, const std::filesystem::path& folder, FaceFormat format) {
    return TargetPath(folder, DomeIdentifier(name) + std::string(DomeFileExtension(format)));
}

WriteReport WriteDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format) {
    switch (format) {
        case FaceFormat::Union: break;
        case FaceFormat::Mesh2: return WriteMesh2IncludeFile(shape, name, options);
        case FaceFormat::Obj: return WriteObjFile(shape, name, options);
    }
    return WriteIncludeFile(shape, name, options);
}

}  // namespace cupolith
