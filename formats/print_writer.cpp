#include "formats/print_writer.h"

#include <charconv>
#include <string>

#include "formats/face_format.h"
#include "formats/file_frame.h"
#include "formats/size_bound.h"
#include "text/dome_identifier.h"

namespace cupolith {

std::string FoldWarning(const PrintReport& report, double thickness) {
    char number[64];
    const auto end = std::to_chars(number, number + sizeof number, thickness).ptr;
    return "the wall " + std::string(number, end) + " thick folds over itself at " + std::to_string(report.folded) +
           " of " + std::to_string(report.innerFaces) +
           " inner faces, where the surface curves more tightly than the wall is thick, or has a cusp or a jump: "
           "the solid is closed, but its wall crosses itself there; a thinner wall or a finer grid may help";
}

PrintReport WritePrintFile(const CDomeShape& shape, std::string_view name, const WriteOptions& options,
                           const GridPlan& grids, FaceFormat format, NumberRule holds, const PrintContents& contents) {
    PrintReport report;
    if (grids.empty()) return report;
    PrintJob job(shape, grids, PrintSettings{shape.m_Thickness, shape.m_SizeMm}, options.threads, holds);
    const std::string id = DomeIdentifier(name);
    // The room is asked for before anything is written, as every format does.
    const std::uint64_t room = DiskSpaceBound(shape, name, format, grids);
    report.path = WriteToSinkOrFile(options, DomeFilePath(name, options.folder, format), room, [&](ByteSink& file) {
        OrderedSink sink(file, options.progress, job.cells());
        job.Count(sink);
        report.elements = contents(job, id, sink, file, report);
        sink.Finish();
    });
    report.written = true;
    report.leftOut = job.leftOut();
    return report;
}

}  // namespace cupolith
