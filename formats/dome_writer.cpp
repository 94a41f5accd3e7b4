#include "formats/dome_writer.h"

#include "formats/gltf_writer.h"
#include "formats/include_writer.h"
#include "formats/mesh2_writer.h"
#include "formats/obj_writer.h"
#include "formats/stl_writer.h"
#include "formats/threemf_writer.h"

namespace cupolith {

PrintReport WriteDome(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format) {
    const PrintSettings print{shape.m_Thickness, shape.m_SizeMm};
    switch (format) {
        case FaceFormat::Union: break;
        case FaceFormat::Mesh2: return {WriteMesh2IncludeFile(shape, name, options)};
        case FaceFormat::Obj: return {WriteObjFile(shape, name, options)};
        case FaceFormat::Stl: return WriteStlFile(shape, name, options, print);
        case FaceFormat::ThreeMf: return Write3mfFile(shape, name, options, print);
        case FaceFormat::Gltf: return {WriteGltfFile(shape, name, options)};
    }
    return {WriteIncludeFile(shape, name, options)};
}

}  // namespace cupolith
