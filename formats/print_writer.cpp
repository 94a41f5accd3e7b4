/*
 * Runs the writing of a print file and turns what the mesh builds found into sentences for the
 * user. WritePrintFile checks the settings, sets up the job, asks for the room, then counts the
 * job and lets the format's callback write its bytes through an ordered sink. During that callback
 * TakeSolid and TakeLattice put the builds' counts into the report. The warning functions later
 * read the finished report only, so they need no job or shape.
 */
#include "formats/print_writer.h"

#include <cctype>
#include <charconv>
#include <stdexcept>
#include <string>

#include "compat/float_chars.h"
#include "formats/face_format.h"
#include "formats/file_frame.h"
#include "formats/size_bound.h"
#include "text/dome_identifier.h"

namespace cupolith {

// The fold counts are assigned because the solid alone supplies them, while the bed edges are
// added up, so solid and lattice can report in either order into a report that starts at zero.
void TakeSolid(PrintReport& report, const SolidResult& solid) {
    report.innerFaces = solid.innerFaces;
    report.folded = solid.folded;
    report.foldedBy = solid.foldedBy;
    report.sharedEdges = solid.sharedEdges;
    report.edgesOnTheBed += solid.edgesOnTheBed;
}

void TakeLattice(PrintReport& report, const LatticeResult& lattice) { report.edgesOnTheBed += lattice.edgesOnTheBed; }

namespace {

std::string Shortest(double value) {
    char number[64];
    // to_chars writes no terminating zero, so the string is built from the returned end.
    const auto end = float_chars::to_chars(number, number + sizeof number, value).ptr;
    return std::string(number, end);
}

}  // namespace

namespace {

// What the folds of one cause are, and whether anything cures them.
struct FoldPlace {
    // A pointer to member lets one loop read a different counter for each row; the order of the
    // rows is the order of the causes in the message.
    std::uint64_t FoldCounts::*count;
    const char* where;
};

// Near the apex a pointed top, at a jump a step of the surface, at a cusp
// a crease: there the offset crosses itself however thin the wall, once
// the grid is fine enough, and a finer grid only adds folds; only the
// folds where a smooth surface curves more tightly than the wall is thick
// are offered a cure.
constexpr FoldPlace kFoldPlaces[] = {
    {&FoldCounts::nearApex,
     "near the apex, whose pointed top no thinner wall and no finer grid smooths: slicers may find empty layers "
     "near the tip"},
    {&FoldCounts::atJump,
     "at a jump of the window profile or the base outline, a step of the surface that no thinner wall and no "
     "finer grid smooths"},
    {&FoldCounts::atCusp, "at a cusp, a crease of the surface that no thinner wall and no finer grid smooths"},
    {&FoldCounts::curvature,
     "where the surface curves more tightly than the wall is thick: only there may a thinner wall or a finer grid "
     "help"},
};

}  // namespace

std::string FoldWarning(const PrintReport& report, double thickness) {
    std::string text = "the wall " + Shortest(thickness) + " thick folds over itself at " +
                       std::to_string(report.folded) + " of " + std::to_string(report.innerFaces) + " inner faces";
    // With 5 folds of 400 inner faces, 3 near the apex and 2 at a cusp, the text runs "5 of 400
    // inner faces: 3 near the apex...; 2 at a cusp...". Causes with a count of zero are skipped,
    // and the colon appears only if some cause is named.
    const char* separator = ": ";
    for (const FoldPlace& place : kFoldPlaces) {
        const std::uint64_t count = report.foldedBy.*place.count;
        if (count == 0) continue;
        text += separator + std::to_string(count) + " " + place.where;
        separator = "; ";
    }
    return text + "; the solid is closed, but its wall crosses itself";
}

std::vector<std::string> PrintWarnings(const PrintReport& report, double thickness) {
    std::vector<std::string> warnings;
    if (report.folded > 0) warnings.push_back(FoldWarning(report, thickness));
    if (report.sharedEdges > 0)
        warnings.push_back("the surface itself touches or crosses itself: " + std::to_string(report.sharedEdges) +
                           " edges of the outer skin lie where another one lies, and readers that merge corners by "
                           "position find more than two faces on each; no wall and no grid changes that");
    // A file without triangles has no edges on the bed either, so elements is tested to keep this
    // warning off an empty print. Foot is suggested only when it is still off and there were inner
    // faces to compare: for a lattice alone PrintSettingsProblem would refuse it.
    if (report.printFile && report.elements > 0 && report.edgesOnTheBed == 0)
        warnings.push_back(
            std::string("the print touches the bed at points only, not along an edge: slicers find nothing to lay "
                        "in the first layer; ") +
            (report.foot || report.innerFaces == 0
                 ? "a brim, or a raft under it, in the slicer gives it one"
                 : "turn on Foot (--foot) to stand it on a ring, or give it a brim or a raft in the slicer"));
    return warnings;
}

std::vector<std::string> WrittenNotes(const PrintReport& report, double thickness, std::string_view noun) {
    std::vector<std::string> notes;
    if (report.leftOut > 0) {
        // The total is rebuilt from both counts, as elements holds only what was written: 3 left
        // out and 97 written give "3 of 100".
        notes.push_back(std::to_string(report.leftOut) + " of " + std::to_string(report.leftOut + report.elements) +
                        " elements were left out: their points are not finite numbers, or too large for the " +
                        std::string(noun) + "'s numbers, with these parameters.");
        if (report.elements == 0) notes.back() += " Everything was left out: the file has nothing to draw.";
    }
    for (std::string warning : PrintWarnings(report, thickness)) {
        // Each warning is a copy, so its first letter can be changed in place. The cast to
        // unsigned char is needed because toupper is undefined for negative values other than EOF.
        warning[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(warning[0])));
        notes.push_back(warning + ".");
    }
    return notes;
}

std::optional<std::string> PrintSettingsProblem(const CDomeShape& shape) {
    if (shape.m_Foot != 0 && shape.m_Face == 0)
        return "Foot carries the solid's rim down to the bed and needs Face: the lattice of Wire alone has no wall "
               "to carry down";
    return std::nullopt;
}

PrintReport WritePrintFile(const CDomeShape& shape, std::string_view name, const WriteOptions& options,
                           const GridPlan& grids, FaceFormat format, NumberRule holds, const PrintContents& contents) {
    PrintReport report;
    // This comes before the settings check, so a shape with nothing to write returns an empty
    // report even if its Foot setting would be refused.
    if (grids.empty()) return report;
    if (const std::optional<std::string> problem = PrintSettingsProblem(shape)) throw std::invalid_argument(*problem);
    PrintJob job(shape, grids, PrintSettings{shape.m_Thickness, shape.m_SizeMm, shape.m_Foot != 0}, options.threads,
                 holds);
    const std::string id = DomeIdentifier(name);
    // The room is asked for before anything is written, as every format does.
    const std::uint64_t room = DiskSpaceBound(shape, name, format, grids);
    report.path = WriteToSinkOrFile(options, DomeFilePath(name, options.folder, format), room, [&](ByteSink& file) {
        // Count has to run before the contents, which may need the totals up front: the STL writes
        // its triangle count ahead of the first facet. Finish comes last, once the contents have
        // handed over everything.
        OrderedSink sink(file, options.progress, job.cells());
        job.Count(sink);
        report.elements = contents(job, id, sink, file, report);
        sink.Finish();
    });
    // Reached only when the write returned normally; an exception from the job, the contents or
    // the sink leaves the caller without a report.
    report.written = true;
    report.printFile = true;
    report.foot = shape.m_Foot != 0;
    report.leftOut = job.leftOut();
    return report;
}

}  // namespace cupolith
