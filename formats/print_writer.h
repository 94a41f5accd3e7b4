// What the two print formats (STL, 3MF) share: the report, and the frame
// of their files around the job that builds the meshes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "formats/write_options.h"
#include "geometry/dome_shape.h"
#include "mesh/print_job.h"

namespace cupolith {

// WriteReport, and what the print formats add to it: `elements` counts
// triangles there.
struct PrintReport : WriteReport {
    bool printFile = false;           // an STL or 3MF file, which the counts below describe
    std::uint64_t innerFaces = 0;     // the solid's inner triangles that could be compared with their outer ones
    std::uint64_t folded = 0;         // of those, turned round where the wall's offset folds over itself
    FoldCounts foldedBy{};            // the same, by cause
    std::uint64_t sharedEdges = 0;    // SolidResult::sharedEdges: the outer skin meets itself
    std::uint64_t edgesOnTheBed = 0;  // of every triangle written, counted once for each
    bool foot = false;                // written with the solid's foot
};

// What the builds found, into the report.
void TakeSolid(PrintReport& report, const SolidResult& solid);
void TakeLattice(PrintReport& report, const LatticeResult& lattice);

// What the program says when the solid folds (report.folded > 0), for the
// command line and the window alike.
std::string FoldWarning(const PrintReport& report, double thickness);

// Every warning the report calls for, each a sentence without its capital
// and full stop: the folds, a surface that meets itself, a print that
// touches the bed at points alone.
std::vector<std::string> PrintWarnings(const PrintReport& report, double thickness);

// What the window and the page say after a write besides the file's name,
// a paragraph each, as sentences: the elements left out (`noun` names the
// file: the format table's noun), then every warning.
std::vector<std::string> WrittenNotes(const PrintReport& report, double thickness, std::string_view noun);

// Why the shape's print settings cannot be written, for the command line
// and the window alike; nothing when they can. The foot is the solid's:
// the lattice alone has no wall to carry down.
std::optional<std::string> PrintSettingsProblem(const CDomeShape& shape);

class ByteSink;
enum class FaceFormat;  // formats/face_format.h

// What a print format writes once the job is counted: its bytes into `file`
// (the file being made, or the options' sink) through `sink`, the job's
// meshes built; returns the triangles written and fills the solid's fold
// counts into `report`.
using PrintContents = std::function<std::uint64_t(PrintJob& job, const std::string& id, OrderedSink& sink,
                                                  ByteSink& file, PrintReport& report)>;

// The frame of both print files, on the planned grids: nothing written
// with Face and Wire both off, the wall and size from the shape's
// m_Thickness and m_SizeMm, the format's file in the options' folder
// replaced only when complete, the report. `holds` is the format's rule
// for its numbers (formats/held_numbers.h): a node it does not hold is
// left out, counted. Settings PrintSettingsProblem refuses throw
// std::invalid_argument before anything is written.
PrintReport WritePrintFile(const CDomeShape& shape, std::string_view name, const WriteOptions& options,
                           const GridPlan& grids, FaceFormat format, NumberRule holds, const PrintContents& contents);

}  // namespace cupolith
