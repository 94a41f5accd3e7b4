/*
 * Carries out the steps that include files share: it settles the grids, opens the target through
 * AtomicFile, writes the opening lines, lets the caller's SectionWriter add the sections, and
 * commits. The grids come first, so that a refused one throws before the temporary file is made.
 * An exception before Commit leaves the previous file in place.
 */
#include "output/include_common.h"

#include <algorithm>
#include <system_error>

#include "output/atomic_file.h"
#include "output/size_bound.h"

namespace cupolith {

namespace {

SectionGrids SectionGridsOf(const CDomeShape& shape) {
    SectionGrids grids;
    if (shape.m_Wire != 0) {
        grids.wire = WireGridOf(shape);
        // A wire grid without rows still counts one cell a column: 8 columns and 0 rows give 8.
        grids.cells += std::uint64_t{grids.wire.columns} * std::max<std::uint64_t>(grids.wire.rows, 1);
    }
    if (shape.m_Face != 0) {
        grids.face = FaceGridOf(shape);
        // Both sections at their largest would pass 64 bits: saturate.
        if (__builtin_add_overflow(grids.cells, std::uint64_t{grids.face.columns} * grids.face.rows, &grids.cells))
            grids.cells = UINT64_MAX;
    }
    return grids;
}

// DomeDefault has to be declared ahead of the sections, since the guarded FaceMaterial default
// refers to it.
void WriteIncludeStart(IncludeSink& sink, std::string_view id) {
    sink.Text("// Cupolith : ");
    sink.Text(id);
    sink.Text("\n");
    sink.Text("#declare DomeDefault=material{texture{pigment {color rgb<.8,.8,1>}}}\n");
}

}  // namespace

IncludeReport WriteIncludeWith(CDomeShape& shape, std::string_view name, const IncludeOptions& options,
                               FaceFormat format, const SectionWriter& sections) {
    IncludeReport report;
    if (shape.m_Wire == 0 && shape.m_Face == 0) return report;

    const SectionGrids grids = SectionGridsOf(shape);
    const std::string id = DomeIdentifier(name);
    AtomicFile file(DomeFilePath(name, options.folder, format), DiskSpaceBound(shape, name, format));
    IncludeSink sink(file, options.progress, grids.cells);
    WriteIncludeStart(sink, id);
    const std::uint64_t ownElements = sections(sink, id, grids, file.target());
    // The last progress report can still cancel by throwing, so it has to run before Commit.
    sink.Finish();
    file.Commit();

    report.written = true;
    report.path = file.target();
    report.elements = sink.elements() + ownElements;
    report.leftOut = sink.leftOut();
    return report;
}

std::filesystem::path TargetPath(const std::filesystem::path& folder, const std::string& fileName) {
    std::filesystem::path target = folder / fileName;
    std::error_code error;
    // With an error_code a failure does not throw; the path is then returned as it was joined.
    std::filesystem::path absolute = std::filesystem::absolute(target, error);
    return error ? target : absolute;
}

}  // namespace cupolith
