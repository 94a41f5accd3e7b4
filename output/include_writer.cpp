/*
 * Writes a dome's wire frame and faces as POV-Ray declarations into one include file.
 * WriteIncludeFile first sizes the grids of the sections switched on, then turns the name into an
 * identifier that serves as file name, header and prefix of the declarations. Both sections go
 * through one IncludeSink, wire before faces, and the sink adds up elements and cells. The file is
 * committed last, so an exception on the way skips the commit.
 */
#include "output/include_writer.h"

#include <algorithm>
#include <system_error>

#include "output/atomic_file.h"
#include "output/grid_counts.h"
#include "output/include_sink.h"
#include "output/smooth_mesh.h"
#include "output/wire_frame.h"

namespace {

constexpr std::string_view kDefaultMaterial = "#declare DomeDefault=material{texture{pigment {color rgb<.8,.8,1>}}}\n";

// The #ifndef keeps a FaceMaterial the scene declared beforehand. The fallback refers to
// DomeDefault, so kDefaultMaterial has to come earlier in the file.
constexpr std::string_view kFaceMaterialDefault =
    "#ifndef  (FaceMaterial )\n"
    "        #declare FaceMaterial = DomeDefault\n"
    "#end      \n";

// The closing brace here ends the union that WriteFaceSection opens.
constexpr std::string_view kFaceEnd =
    "material {FaceMaterial}\n"
    "rotate <-90, 0, 0>\n}\n";

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Bytes of the UTF-8 character at i, so that "é" gives one underscore, not
// two; a byte that starts no valid sequence counts as one character.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0) length = 2;
    else if ((lead & 0xF0) == 0xE0) length = 3;
    else if ((lead & 0xF8) == 0xF0) length = 4;
    // A sequence cut off by the end of the text counts as one byte: a final 0xC3 announces two
    // bytes but gives 1, so the caller never steps past the end.
    if (i + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return length;
}

// Splits the cell along the diagonal from corner 0 to corner 2. Each triangle is tested by itself:
// a corner 1 that is not finite drops only the first, a bad corner 0 or 2 drops both.
void WriteFlatCell(CDomeShape& shape, IncludeSink& file, double u, double v, double du, double dv) {
    shape.ComputeCorners(u, v, du, dv);
    const Point3* c = shape.m_Corner;
    const int triangles[2][3] = {{0, 1, 2}, {2, 3, 0}};
    for (const auto& t : triangles) {
        if (!IsFinite(c[t[0]]) || !IsFinite(c[t[1]]) || !IsFinite(c[t[2]])) {
            file.LeaveOut();
            continue;
        }
        file.Begin().Text("triangle { <").Xyz(c[t[0]]).Text(">, <").Xyz(c[t[1]]).Text(">, <").Xyz(c[t[2]]).Text(
            "> }\n");
        file.Emit();
    }
}

// Column by column from u = 0, each column from the top row to the rim;
// positions are index x step, never accumulated.
void WriteFaceSection(CDomeShape& shape, IncludeSink& file, std::string_view id, const FaceGrid& grid) {
    file.Text(kFaceMaterialDefault);
    file.Text("#declare ");
    file.Text(id);
    file.Text("_Face = union {\n");
    const bool smooth = shape.m_Smooth != 0;
    for (std::uint32_t i = 0; i < grid.columns; ++i) {
        const double u = static_cast<double>(i) * grid.du;
        for (std::uint32_t j = 0; j < grid.rows; ++j) {
            const double v = static_cast<double>(j) * grid.dv;
            if (smooth) WriteSmoothCell(shape, file, u, v, grid.du, grid.dv);
            else WriteFlatCell(shape, file, u, v, grid.du, grid.dv);
            // Cells whose triangles were left out count too, so that the progress can reach the
            // total.
            file.CellDone();
        }
    }
    file.Text(kFaceEnd);
}

std::filesystem::path TargetPath(const std::filesystem::path& folder, const std::string& id) {
    std::filesystem::path target = folder / (id + ".INC");
    std::error_code error;
    std::filesystem::path absolute = std::filesystem::absolute(target, error);
    // If the absolute path cannot be found, the relative one is used instead of failing.
    return error ? target : absolute;
}

}  // namespace

void ReplaceSpaces(std::string& name) { std::replace(name.begin(), name.end(), ' ', '_'); }

// For example "2é b" in UTF-8 becomes "2__b", one underscore each for the accented letter and the
// blank, and then "_2__b" because of the leading digit.
std::string DomeIdentifier(std::string_view name) {
    std::string id;
    id.reserve(name.size() + 1);
    for (std::size_t i = 0; i < name.size();) {
        if (IsIdentifierChar(name[i])) {
            id += name[i];
            ++i;
        } else {
            id += '_';
            i += CharacterLength(name, i);
        }
    }
    if (id.empty()) return "Dome";
    if (id[0] >= '0' && id[0] <= '9') id.insert(id.begin(), '_');
    return id;
}

IncludeReport WriteIncludeFile(CDomeShape& shape, std::string_view name, const IncludeOptions& options) {
    IncludeReport report;
    const bool wire = shape.m_Wire != 0;
    const bool face = shape.m_Face != 0;
    if (!wire && !face) return report;

    // Every count is settled before the file is created, so a refused grid
    // leaves the folder exactly as it was.
    WireGrid wireGrid{};
    FaceGrid faceGrid{};
    std::uint64_t cells = 0;
    if (wire) {
        wireGrid = WireGridOf(shape);
        // A wire grid without rows still counts one cell per column. Widening to 64 bits before
        // multiplying keeps the product from wrapping at 32.
        cells += std::uint64_t{wireGrid.columns} * std::max<std::uint64_t>(wireGrid.rows, 1);
    }
    if (face) {
        faceGrid = FaceGridOf(shape);
        // Both sections at their largest would pass 64 bits: saturate.
        if (__builtin_add_overflow(cells, std::uint64_t{faceGrid.columns} * faceGrid.rows, &cells))
            cells = UINT64_MAX;
    }

    const std::string id = DomeIdentifier(name);
    AtomicFile file(TargetPath(options.folder, id));
    IncludeSink sink(file, options.progress, cells);
    sink.Text("// Cupolith : ");
    sink.Text(id);
    sink.Text("\n");
    sink.Text(kDefaultMaterial);
    if (wire) WriteWireSection(shape, sink, id, wireGrid);
    if (face) WriteFaceSection(shape, sink, id, faceGrid);
    sink.Finish();
    file.Commit();

    report.written = true;
    report.path = file.target();
    report.elements = sink.elements();
    report.leftOut = sink.leftOut();
    return report;
}
