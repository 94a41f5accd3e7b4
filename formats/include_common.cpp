/*
 * Builds the parts of an include file that do not depend on how the faces are written, and bounds
 * the room they take. WriteIncludeWith writes the opening lines and then hands the sink to the
 * caller's section writer, all inside WriteFileFrame. IncludeBoundBesideFaces adds the wire union
 * to the frame's text, and a format adds its own faces to that.
 */
#include "formats/include_common.h"

#include <algorithm>

#include "formats/file_frame.h"
#include "formats/size_bound.h"

namespace cupolith {

namespace {

void WriteIncludeStart(OrderedSink& sink, std::string_view id) {
    sink.Text("// Cupolith : ");
    sink.Text(id);
    sink.Text("\n");
    // Must come before the face section, whose FaceMaterial falls back on DomeDefault.
    sink.Text("#declare DomeDefault=material{texture{pigment {color rgb<.8,.8,1>}}}\n");
}

// Per cell its segments and a joint; the last column and every column's
// rim add one of each.
std::uint64_t WireUnionBytes(const WireGrid& grid, std::uint64_t segments, const bound::NumberWidths& w) {
    using bound::Add, bound::Times;
    const std::uint64_t rows = std::max<std::uint64_t>(grid.rows, 1);
    const std::uint64_t cells = Times(grid.columns, rows);
    // With 4 columns, 3 rows and 2 segments a cell: 12 cells, 2 x 12 + 3 + 4 = 31 cylinders and 12
    // + 3 + 4 + 1 = 20 spheres.
    const std::uint64_t cylinders = Add(Times(segments, cells), Add(rows, grid.columns));
    const std::uint64_t spheres = Add(cells, Add(Add(rows, grid.columns), 1));
    // Six numbers give a cylinder's two ends, three a sphere's centre.
    const std::uint64_t cylinder = 6 * w.point + 128;
    const std::uint64_t sphere = 3 * w.point + 96;
    return Add(Times(cylinders, cylinder), Times(spheres, sphere));
}

}  // namespace

WriteReport WriteIncludeWith(CDomeShape& shape, std::string_view name, const WriteOptions& options, FaceFormat format,
                             const GridPlan& grids, const SectionWriter& sections) {
    if (grids.empty()) return {};
    return WriteFileFrame(
        name, DomeFileExtension(format), options, grids.cells,
        [&](OrderedSink& sink, const std::string& id, const std::filesystem::path& target) {
            WriteIncludeStart(sink, id);
            return sections(sink, id, target);
        },
        DiskSpaceBound(shape, name, format, grids));
}

std::uint64_t IncludeBoundBesideFaces(const CDomeShape& shape, std::string_view name, const GridPlan& grids,
                                      const bound::NumberWidths& widths) {
    const std::uint64_t text = bound::TextFrameBytes(name);
    if (!grids.wire) return text;
    return bound::Add(text, WireUnionBytes(*grids.wire, bound::SegmentsPerCell(shape), widths));
}

}  // namespace cupolith
