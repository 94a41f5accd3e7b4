/*
 * Writes the dome's faces as a POV-Ray union of separate triangles, two to a grid cell, and bounds
 * the bytes that takes. WriteIncludeDome passes a section writer to WriteIncludeWith, which puts
 * the wire section before the faces. The face section splits the cells into chunks, and a
 * FaceFormatter turns a chunk's run of cell numbers back into columns and rows, samples the
 * corners and writes the lines. IncludeSizeBound follows the same choices of wire, face and
 * smooth, so a change to a line's text must be matched there.
 */
#include "formats/include_writer.h"

#include <algorithm>
#include <memory>

#include "geometry/grid_sampler.h"
#include "geometry/point_math.h"

#include "formats/dome_writer.h"
#include "formats/include_common.h"
#include "formats/print_writer.h"
#include "mesh/grid_plan.h"
#include "mesh/smooth_mesh.h"
#include "mesh/wire_frame.h"
#include "mesh/writable.h"
#include "text/chunk_writer.h"

namespace cupolith {

namespace {

// A corner that is not writable costs the whole triangle, which is reported through LeaveOut
// instead of written.
void FormatFlatTriangle(TextChunk& out, const Point3& a, const Point3& b, const Point3& c) {
    if (!IsWritable(a) || !IsWritable(b) || !IsWritable(c)) {
        out.LeaveOut();
        return;
    }
    ElementLine line(out);
    line.Text("triangle { <").Xyz(a).Text(">, <").Xyz(b).Text(">, <").Xyz(c).Text("> }\n");
    line.Emit();
}

// The face mesh's cells in the order of the file, column by column from
// u = 0, each column from the top row to the rim: cell (i, j) is number
// i x rows + j. Positions are index x step, never accumulated.
class FaceFormatter : public CellFormatter {
public:
    FaceFormatter(const CDomeShape& shape, const RowTable& table, const FaceGrid& grid, bool smooth)
        : m_rows(grid.rows),
          m_smooth(smooth),
          m_sampler(shape, table, grid.du, grid.dv, smooth ? SampleSet::Stencil : SampleSet::Corners) {}

    // A chunk may start and end in the middle of a column. With 10 rows, first = 25 and count =
    // 12, it starts at column 2, row 5, writes rows 5 to 9, then rows 0 to 6 of column 3. The rows
    // must not be 0, as they divide here.
    void Format(TextChunk& out, std::uint64_t first, std::uint64_t count) override {
        std::uint64_t i = first / m_rows;
        std::uint64_t j = first % m_rows;
        for (std::uint64_t left = count; left > 0;) {
            const std::uint64_t cells = std::min<std::uint64_t>(left, m_rows - j);
            // Corners and Stencil take a row alone, so the column has to be set before them.
            m_sampler.BeginColumn(static_cast<std::uint32_t>(i));
            const auto from = static_cast<std::uint32_t>(j);
            const auto to = static_cast<std::uint32_t>(j + cells);
            if (m_smooth)
                SmoothCells(out, from, to);
            else
                FlatCells(out, from, to);
            left -= cells;
            ++i;
            j = 0;
        }
    }

private:
    void FlatCells(TextChunk& out, std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t j = from; j < to; ++j) {
            Point3 c[4];
            // The two triangles share the diagonal from c[0] to c[2]: a bad c[1] loses one of
            // them, a bad c[0] both.
            m_sampler.Corners(j, c);
            FormatFlatTriangle(out, c[0], c[1], c[2]);
            FormatFlatTriangle(out, c[2], c[3], c[0]);
        }
    }

    void SmoothCells(TextChunk& out, std::uint32_t from, std::uint32_t to) {
        for (std::uint32_t j = from; j < to; ++j) {
            Point3 stencil[12];
            Point3 normals[4];
            m_sampler.Stencil(j, stencil);
            CornerNormals(stencil, normals);
            FormatSmoothCell(out, stencil, normals);
        }
    }

    std::uint32_t m_rows;
    bool m_smooth;
    GridSampler m_sampler;
};

// About the bytes of a cell's two lines.
constexpr std::size_t kFlatBytesPerCell = 220;
constexpr std::size_t kSmoothBytesPerCell = 420;

void WriteFaceSection(CDomeShape& shape, OrderedSink& file, std::string_view id, const FaceGrid& grid,
                      unsigned threads) {
    file.Text(kFaceMaterialDefault);
    file.Text("#declare ");
    file.Text(id);
    file.Text("_Face = union {\n");
    const bool smooth = shape.m_Smooth != 0;
    // Widened before the product: 70000 columns by 70000 rows are 4.9e9 cells, more than 32 bits
    // hold.
    const std::uint64_t cells = std::uint64_t{grid.columns} * grid.rows;
    // Built once and lent by reference to the formatters, so it must outlive WriteChunks. Its
    // sample set has to be the one FaceFormatter gives its sampler, hence the same test of smooth
    // in both places.
    const RowTable table(shape, grid.rows, grid.dv, smooth ? SampleSet::Stencil : SampleSet::Corners);
    WriteChunks(file, PlanChunks(cells, smooth ? kSmoothBytesPerCell : kFlatBytesPerCell, threads),
                [&] { return std::make_unique<FaceFormatter>(shape, table, grid, smooth); });
    // Also closes the brace of the union opened above.
    file.Text(kFaceEnd);
}

// Two lines per cell: triangles, or smooth triangles with their normals.
std::uint64_t FaceUnionBytes(const FaceGrid& grid, bool smooth, const bound::NumberWidths& w) {
    using bound::Times;
    // Nine numbers are three corners of x, y and z; a smooth line has nine more for its normals.
    // At a point width of 12, a flat line is bounded by 9 x 12 + 64 = 172 bytes, a cell by 344.
    const std::uint64_t line = smooth ? 9 * w.point + 9 * w.normal + 96 : 9 * w.point + 64;
    return Times(Times(2, Times(grid.columns, grid.rows)), line);
}

}  // namespace

WriteReport WriteIncludeFile(CDomeShape& shape, std::string_view name, const WriteOptions& options) {
    return WriteDome(shape, name, options, FaceFormat::Union);
}

PrintReport WriteIncludeDome(CDomeShape& shape, std::string_view name, const WriteOptions& options,
                             const GridPlan& grids) {
    return {WriteIncludeWith(shape, name, options, FaceFormat::Union, grids,
                             [&](OrderedSink& sink, const std::string& id, const std::filesystem::path&) {
                                 if (grids.wire) WriteWireSection(shape, sink, id, *grids.wire, options.threads);
                                 if (grids.face) WriteFaceSection(shape, sink, id, *grids.face, options.threads);
                                 // Nothing to add to the sink's own count of elements.
                                 return std::uint64_t{0};
                             })};
}

std::uint64_t IncludeSizeBound(const CDomeShape& shape, std::string_view name, const GridPlan& grids) {
    const bound::NumberWidths widths = bound::WidthsOf(shape, grids);
    const std::uint64_t besideFaces = IncludeBoundBesideFaces(shape, name, grids, widths);
    if (!grids.face) return besideFaces;
    return bound::Add(besideFaces, FaceUnionBytes(*grids.face, shape.m_Smooth != 0, widths));
}

}  // namespace cupolith
