#include "formats/include_common.h"

#include "formats/file_frame.h"
#include "formats/size_bound.h"

namespace cupolith {

namespace {

void WriteIncludeStart(OrderedSink& sink, std::string_view id) {
    sink.Text("// Cupolith : ");
    sink.Text(id);
    sink.Text("\n");
    sink.Text("#declare DomeDefault=material{texture{pigment {color rgb<.8,.8,1>}}}\n");
}

}  // namespace

WriteReport WriteIncludeWith(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format,
                             const SectionWriter& sections) {
    if (shape.m_Wire == 0 && shape.m_Face == 0) return {};
    const SectionGrids grids = SectionGridsOf(shape);
    return WriteFileFrame(
        name, DomeFileExtension(format), options, grids.cells,
        [&](OrderedSink& sink, const std::string& id, const std::filesystem::path& target) {
            WriteIncludeStart(sink, id);
            return sections(sink, id, grids, target);
        },
        DiskSpaceBound(shape, name, format));
}

}  // namespace cupolith
