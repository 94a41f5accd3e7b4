/*
 * Writes the dome's grid as a POV-Ray union of cylinders along its lines and spheres at its nodes,
 * after a block of default radii and materials. WriteWireSection numbers the cells column by
 * column and hands them out in chunks to WireFormatter, which samples each cell's corners and
 * turns them into text through FormatCylinder and FormatSphere. A cell writes what starts at its
 * corner 0; the far meridian, the rim and the final joint are added at the grid's edges, so no
 * grid node is written twice. WriteCylinder and WriteSphere put single elements, taken from the
 * shape's current corners, through the same formatting.
 */
#include "mesh/wire_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "geometry/grid_sampler.h"
#include "geometry/point_math.h"

#include "mesh/writable.h"
#include "text/chunk_writer.h"

namespace cupolith {

namespace {

// Scenes override these by declaring them before the #include, so every
// byte stays as scenes have always seen it, odd blanks included.
constexpr std::string_view kWireDefaults =
    "#ifndef  (MainMeridianRadius )\n"
    "        #declare MainMeridianRadius = .03;\n"
    "#end      \n"
    "#ifndef  (SecondaryMeridianRadius)\n"
    "        #declare SecondaryMeridianRadius = .02;\n"
    "#end      \n"
    "#ifndef  (MainParallelRadius)\n"
    "        #declare MainParallelRadius = .02;\n"
    "#end      \n"
    "#ifndef  (SecondaryParallelRadius)\n"
    "        #declare SecondaryParallelRadius = .01;\n"
    "#end      \n"
    "#ifndef  (MainDiagonalRadius)\n"
    "        #declare MainDiagonalRadius = .005;\n"
    "#end      \n"
    "#ifndef  (SecondaryDiagonalRadius)\n"
    "        #declare SecondaryDiagonalRadius = .005;\n"
    "#end      \n"
    "#ifndef  (MainMeridianMaterial )\n"
    "        #declare MainMeridianMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SecondaryMeridianMaterial)\n"
    "        #declare SecondaryMeridianMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (MainParallelMaterial)\n"
    "        #declare MainParallelMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SecondaryParallelMaterial)\n"
    "        #declare SecondaryParallelMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (MainDiagonalMaterial)\n"
    "        #declare MainDiagonalMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SecondaryDiagonalMaterial)\n"
    "        #declare SecondaryDiagonalMaterial = DomeDefault    \n"
    "#end      \n"
    "#ifndef  (SphereMPRadius)\n"
    "        #declare SphereMPRadius = .03;\n"
    "#end      \n"
    "#ifndef  (SphereMpRadius)\n"
    "        #declare SphereMpRadius = .03;\n"
    "#end      \n"
    "#ifndef  (SpheremPRadius)\n"
    "        #declare SpheremPRadius = .02;\n"
    "#end      \n"
    "#ifndef  (SpherempRadius)\n"
    "        #declare SpherempRadius = .02;          \n"
    "#end      \n"
    "#ifndef  (SphereMPMaterial)\n"
    "        #declare SphereMPMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SphereMpMaterial)\n"
    "        #declare SphereMpMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SpheremPMaterial)\n"
    "        #declare SpheremPMaterial = DomeDefault\n"
    "#end      \n"
    "#ifndef  (SpherempMaterial)\n"
    "        #declare SpherempMaterial = DomeDefault\n"
    "#end\n";

// What follows the two end points, by kind; meridians by rank.
std::string_view CylinderTail(int kind, int secondary) {
    // Meridians and parallels both choose their text by `secondary`, where any non-zero value
    // means secondary; the diagonals ignore it. The views point at string literals, so
    // WireFormatter can keep them as members.
    switch (kind) {
        case kMeridianSegment:
            return secondary ? "SecondaryMeridianRadius  material{SecondaryMeridianMaterial}}\n"
                             : "MainMeridianRadius  material{MainMeridianMaterial}}\n";
        case kParallelSegment:
            return secondary ? "SecondaryParallelRadius material{SecondaryParallelMaterial}}\n"
                             : "MainParallelRadius material{MainParallelMaterial}}\n";
        case kMainDiagonalSegment: return "MainDiagonalRadius material{MainDiagonalMaterial}}\n";
        case kSecondaryDiagonalSegment: return "SecondaryDiagonalRadius material{SecondaryDiagonalMaterial}}\n";
    }
    // A kind outside the four gives an empty tail, which FormatCylinder takes as nothing to write.
    return {};
}

// Each sphere line carries the blank that starts the next line.
std::string_view SphereTail(int nodeClass) {
    // The class is the sum NodeClass builds: 2 for a secondary parallel plus 1 for a secondary
    // meridian. A capital M or P in the scene's names marks a main line and a small letter a
    // secondary one, so class 1 is SpheremP.
    switch (nodeClass) {
        case 0: return " >, SphereMPRadius material{SphereMPMaterial}}\n ";
        case 1: return " >, SpheremPRadius material{SpheremPMaterial}}\n ";
        case 2: return " >, SphereMpRadius material{SphereMpMaterial}}\n ";
        case 3: return " >, SpherempRadius material{SpherempMaterial}}\n ";
    }
    return {};
}

int Rank(std::uint64_t line, std::uint64_t period) { return line % period != 0 ? 1 : 0; }

// Node (3, 5) with a meridian period of 3 and a parallel period of 4 has Rank(5, 4) = 1 and
// Rank(3, 3) = 0, hence class 2: a main meridian crossing a secondary parallel.
int NodeClass(const WireGrid& grid, std::uint64_t i, std::uint64_t j) {
    return 2 * Rank(j, grid.parallelPeriod) + Rank(i, grid.meridianPeriod);
}

void FormatCylinder(TextChunk& out, const Point3& from, const Point3& to, std::string_view tail) {
    // Tested first, so that an end that cannot be written is reported as left out, while a
    // cylinder without length or without a tail is dropped silently.
    if (!IsWritable(from) || !IsWritable(to)) {
        out.LeaveOut();
        return;
    }
    if (!ApartInSomeCoordinate(from, to)) return;
    if (tail.empty()) return;
    ElementLine line(out);
    line.Text("cylinder { < ").Xyz(from).Text(" >, < ").Xyz(to).Text(" >, ").Text(tail);
    line.Emit();
}

void FormatSphere(TextChunk& out, const Point3& centre, std::string_view tail) {
    // Unlike in FormatCylinder, the tail is tested first: an unknown class reports nothing,
    // whatever the centre.
    if (tail.empty()) return;
    if (!IsWritable(centre)) {
        out.LeaveOut();
        return;
    }
    ElementLine line(out);
    line.Text("sphere   { < ").Xyz(centre).Text(tail);
    line.Emit();
}

// The wire frame's cells in the order of the file, from the samples of a
// grid: cell (i, j) is number i x rows + j. Without rows each column is one
// unit, its parallel 0 alone.
class WireFormatter : public CellFormatter {
public:
    // Without rows the row step is 0, so the corners ColumnEnd reads lie on parallel 0. The
    // closing meridian and the rim are ranked by their own numbers, `columns` and `rows`: with 10
    // columns and a period of 4, the closing meridian is secondary (10 % 4 = 2).
    WireFormatter(const CDomeShape& shape, const RowTable& table, const WireGrid& grid)
        : m_grid(grid),
          m_sampler(shape, table, grid.du, grid.rows == 0 ? 0.0 : grid.dv, SampleSet::Corners),
          m_mainDiagonal(shape.m_MainDiagonal != 0.0),
          m_secondaryDiagonal(shape.m_SecondaryDiagonal != 0.0),
          m_closingTail(CylinderTail(kMeridianSegment, Rank(grid.columns, grid.meridianPeriod))),
          m_rimTail(CylinderTail(kParallelSegment, Rank(grid.rows, grid.parallelPeriod))),
          m_lastMeridianSecondary(Rank(grid.columns, grid.meridianPeriod)),
          m_rimSecondary(Rank(grid.rows, grid.parallelPeriod)) {}

    void Format(TextChunk& out, std::uint64_t first, std::uint64_t count) override {
        if (m_grid.rows == 0) {
            for (std::uint64_t i = first; i < first + count; ++i) {
                m_sampler.BeginColumn(static_cast<std::uint32_t>(i));
                Point3 c[4];
                m_sampler.Corners(0, c);
                ColumnEnd(out, c, i);
            }
            return;
        }
        // A chunk may start and stop inside a column. With 10 rows, first = 27 and count = 8 give
        // column 2 from row 7 for 3 cells, then column 3 from row 0 for 5; only column 2 reaches
        // the rim and gets its end here.
        std::uint64_t i = first / m_grid.rows;
        std::uint64_t j = first % m_grid.rows;
        for (std::uint64_t left = count; left > 0;) {
            const std::uint64_t cells = std::min<std::uint64_t>(left, m_grid.rows - j);
            Column(out, static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(j), cells);
            left -= cells;
            ++i;
            j = 0;
        }
    }

private:
    // Cells j .. j + cells - 1 of column i, and the column's end when they
    // reach the rim.
    void Column(TextChunk& out, std::uint32_t i, std::uint32_t j, std::uint64_t cells) {
        m_sampler.BeginColumn(i);
        const int meridianSecondary = Rank(i, m_grid.meridianPeriod);
        const std::string_view meridianTail = CylinderTail(kMeridianSegment, meridianSecondary);
        const bool lastColumn = i == m_grid.columns - 1;
        // Counted along instead of divided for each row: with a period of 4, a start at row 7
        // gives 3, then 0, 1, 2.
        std::uint64_t rowInPeriod = j % m_grid.parallelPeriod;
        Point3 c[4];
        for (std::uint64_t end = std::uint64_t{j} + cells; j < end; ++j) {
            m_sampler.Corners(j, c);
            const int parallelSecondary = rowInPeriod != 0 ? 1 : 0;
            // The order of these calls is the order of the lines in the file.
            FormatCylinder(out, c[0], c[1], CylinderTail(kParallelSegment, parallelSecondary));
            if (m_mainDiagonal) FormatCylinder(out, c[0], c[2], CylinderTail(kMainDiagonalSegment, 0));
            FormatCylinder(out, c[0], c[3], meridianTail);
            if (m_secondaryDiagonal) FormatCylinder(out, c[1], c[3], CylinderTail(kSecondaryDiagonalSegment, 0));
            FormatSphere(out, c[0], SphereTail(2 * parallelSecondary + meridianSecondary));
            // No cell starts at the meridian after the last column, so this column's cells write
            // it and its joints from their corners 1 and 2.
            if (lastColumn) {
                FormatCylinder(out, c[1], c[2], m_closingTail);
                FormatSphere(out, c[1], SphereTail(2 * parallelSecondary + m_lastMeridianSecondary));
            }
            if (++rowInPeriod == m_grid.parallelPeriod) rowInPeriod = 0;
        }
        // `c` still holds the last row's corners, whose corners 2 and 3 are on the rim. Format
        // passes at least one cell, so the loop has filled it.
        if (j == m_grid.rows) ColumnEnd(out, c, i);
    }

    // Orders 8 and 9: the column's rim segment and rim joint.
    void ColumnEnd(TextChunk& out, const Point3 (&c)[4], std::uint64_t i) {
        FormatCylinder(out, c[2], c[3], m_rimTail);
        FormatSphere(out, c[3], SphereTail(2 * m_rimSecondary + Rank(i, m_grid.meridianPeriod)));
    }

    // Held by reference: the grid must outlive the formatter.
    const WireGrid& m_grid;
    GridSampler m_sampler;
    bool m_mainDiagonal;
    bool m_secondaryDiagonal;
    std::string_view m_closingTail;
    std::string_view m_rimTail;
    int m_lastMeridianSecondary;
    int m_rimSecondary;
};

// About the bytes of a cell: parallel, meridian and sphere lines.
constexpr std::size_t kWireBytesPerCell = 340;

}  // namespace

void WriteCylinder(const CDomeShape& shape, OrderedSink& file, int a, int b, int kind, int enabled, int secondary) {
    if (enabled == 0) return;
    TextChunk& chunk = file.Scratch();
    // The corners are those the shape last computed, so ComputeCorners must have run for the
    // wanted cell beforehand.
    FormatCylinder(chunk, shape.m_Corner[a], shape.m_Corner[b], CylinderTail(kind, secondary));
    file.Write(chunk);
}

void WriteSphere(const CDomeShape& shape, OrderedSink& file, int corner, int nodeClass) {
    TextChunk& chunk = file.Scratch();
    FormatSphere(chunk, shape.m_Corner[corner], SphereTail(nodeClass));
    file.Write(chunk);
}

void WriteWireSection(CDomeShape& shape, OrderedSink& file, std::string_view id, const WireGrid& grid,
                      unsigned threads) {
    file.Text(kWireDefaults);
    file.Text("#declare ");
    file.Text(id);
    file.Text("_Wire = union {\n");
    // Must match the numbering Format undoes: 12 columns of 5 rows are 60 units, 12 columns
    // without rows are 12. Widening before the product keeps it from overflowing 32 bits.
    const std::uint64_t units = std::uint64_t{grid.columns} * std::max<std::uint64_t>(grid.rows, 1);
    const RowTable table(shape, grid.rows, grid.dv, SampleSet::Corners);
    WriteChunks(file, PlanChunks(units, kWireBytesPerCell, threads),
                [&] { return std::make_unique<WireFormatter>(shape, table, grid); });
    // The last joint, at corner 2 of the last cell walked. Without columns
    // there is no such corner, so nothing is written in its place.
    if (grid.columns > 0) {
        const double u = static_cast<double>(grid.columns - 1) * grid.du;
        if (grid.rows == 0)
            shape.ComputeCorners(u, 0.0, grid.du, 0.0);
        else
            shape.ComputeCorners(u, static_cast<double>(grid.rows - 1) * grid.dv, grid.du, grid.dv);
        // This completes (columns + 1) x (rows + 1) joints: with 4 columns and 3 rows, 12 from the
        // cells, 3 on the closing meridian, 4 on the rim and this one make 20. It must follow the
        // chunks to stay last in the file.
        WriteSphere(shape, file, 2, NodeClass(grid, grid.columns, grid.rows));
    }
    // The turn brings the dome's z axis, its height, onto y, the usual upward axis in POV-Ray.
    file.Text("rotate <-90, 0, 0>\n}\n");
}

}  // namespace cupolith
