/*
 * Writes the dome's lattice as a POV-Ray union of cylinders along the grid lines and spheres at
 * the joints, after defaults for their radii and materials. The grid is walked column by column
 * from the top to the rim; for each cell the shape computes four corners, which the writing
 * functions then read from the shape by number. Each cell writes only the pieces it does not share
 * with a later one, and the last column, the rim and one final sphere supply the rest. The order
 * matters, because the rim and the final sphere reuse the corners left by the last cell computed.
 */
#include "output/wire_frame.h"

#include <cmath>
#include <cstdint>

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
    // The tail completes the cylinder line with a radius and a material by name, so a scene's own
    // declarations take effect.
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
    // An unknown kind gives an empty tail, which WriteCylinder takes as a reason to write nothing.
    return {};
}

// Each sphere line carries the blank that starts the next line.
std::string_view SphereTail(int nodeClass) {
    // Classes are those NodeClass computes: in the names, a capital M or P marks a main meridian
    // or parallel, a small letter a secondary one.
    switch (nodeClass) {
        case 0: return " >, SphereMPRadius material{SphereMPMaterial}}\n ";
        case 1: return " >, SpheremPRadius material{SpheremPMaterial}}\n ";
        case 2: return " >, SphereMpRadius material{SphereMpMaterial}}\n ";
        case 3: return " >, SpherempRadius material{SpherempMaterial}}\n ";
    }
    return {};
}

// A difference that is not a number never counts as apart.
bool Apart(double a, double b) { return std::fabs(a - b) > 0.00001; }

// Packs the ranks of the two lines crossing at a node into 0 to 3. With a meridian period of 3 and
// a parallel period of 4, node i = 6, j = 5 lies on a main meridian and a secondary parallel,
// giving 2. Both periods must be nonzero.
int NodeClass(const WireGrid& grid, std::uint64_t i, std::uint64_t j) {
    const int parallelSecondary = j % grid.parallelPeriod != 0 ? 1 : 0;
    const int meridianSecondary = i % grid.meridianPeriod != 0 ? 1 : 0;
    return 2 * parallelSecondary + meridianSecondary;
}

int Rank(std::uint64_t line, std::uint64_t period) { return line % period != 0 ? 1 : 0; }

// Orders 1 to 5 of a cell, and 6 and 7 in the last column.
void WriteCell(const CDomeShape& shape, IncludeSink& file, const WireGrid& grid, std::uint32_t i,
               std::uint32_t j) {
    // Corners run round the cell: 0 is node (i, j), 1 is (i + 1, j), 2 is (i + 1, j + 1) and 3 is
    // (i, j + 1). So 0 to 1 lies on parallel j and 0 to 3 on meridian i.
    WriteCylinder(shape, file, 0, 1, kParallelSegment, 1, Rank(j, grid.parallelPeriod));
    WriteCylinder(shape, file, 0, 2, kMainDiagonalSegment, shape.m_MainDiagonal != 0.0 ? 1 : 0, 0);
    WriteCylinder(shape, file, 0, 3, kMeridianSegment, 1, Rank(i, grid.meridianPeriod));
    WriteCylinder(shape, file, 1, 3, kSecondaryDiagonalSegment, shape.m_SecondaryDiagonal != 0.0 ? 1 : 0, 0);
    WriteSphere(shape, file, 0, NodeClass(grid, i, j));
    // The far side of a cell is normally drawn by the next column as its own near side; the last
    // column has no next, so it draws meridian number grid.columns itself.
    if (i == grid.columns - 1) {
        WriteCylinder(shape, file, 1, 2, kMeridianSegment, 1, Rank(grid.columns, grid.meridianPeriod));
        WriteSphere(shape, file, 1, NodeClass(grid, grid.columns, j));
    }
}

// The column's cells top to rim, then its rim segment and rim joint (orders
// 8 and 9) from the corners of the last cell.
void WriteColumn(CDomeShape& shape, IncludeSink& file, const WireGrid& grid, std::uint32_t i) {
    // Multiplied out for each column rather than summed, so rounding does not build up across the
    // grid.
    const double u = static_cast<double>(i) * grid.du;
    if (grid.rows == 0) {
        // No cell to walk: the corners of parallel 0 alone.
        shape.ComputeCorners(u, 0.0, grid.du, 0.0);
        file.CellDone();
    }
    for (std::uint32_t j = 0; j < grid.rows; ++j) {
        const double v = static_cast<double>(j) * grid.dv;
        shape.ComputeCorners(u, v, grid.du, grid.dv);
        WriteCell(shape, file, grid, i, j);
        file.CellDone();
    }
    // Corners 2 and 3 are on the lower side of the last cell, hence on parallel number grid.rows.
    // No other ComputeCorners may come between the loop and these two calls.
    WriteCylinder(shape, file, 2, 3, kParallelSegment, 1, Rank(grid.rows, grid.parallelPeriod));
    WriteSphere(shape, file, 3, NodeClass(grid, i, grid.rows));
}

}  // namespace

void WriteCylinder(const CDomeShape& shape, IncludeSink& file, int a, int b, int kind, int enabled,
                   int secondary) {
    // Tested before the corners, so a diagonal that is switched off is not counted as left out.
    if (enabled == 0) return;
    const Point3& from = shape.m_Corner[a];
    const Point3& to = shape.m_Corner[b];
    if (!IsFinite(from) || !IsFinite(to)) {
        file.LeaveOut();
        return;
    }
    // A segment shrunk to a point, as where meridians meet, is dropped without being counted.
    // Corners 0.000004 apart on each axis are dropped; 0.00002 on one axis alone is enough to keep
    // them.
    if (!Apart(from.x, to.x) && !Apart(from.y, to.y) && !Apart(from.z, to.z)) return;
    const std::string_view tail = CylinderTail(kind, secondary);
    if (tail.empty()) return;
    file.Begin().Text("cylinder { < ").Xyz(from).Text(" >, < ").Xyz(to).Text(" >, ").Text(tail);
    file.Emit();
}

// Unlike cylinders, spheres are not tested for coinciding: where several columns meet in one
// point, each still writes its own.
void WriteSphere(const CDomeShape& shape, IncludeSink& file, int corner, int nodeClass) {
    const Point3& centre = shape.m_Corner[corner];
    const std::string_view tail = SphereTail(nodeClass);
    if (tail.empty()) return;
    if (!IsFinite(centre)) {
        file.LeaveOut();
        return;
    }
    file.Begin().Text("sphere   { < ").Xyz(centre).Text(tail);
    file.Emit();
}

// Every node gets one sphere. With 2 columns and 1 row, column 0 writes (0, 0) and (0, 1), column
// 1 writes (1, 0), (2, 0) and (1, 1), and the closing call writes (2, 1): six for 3 by 2 nodes.
void WriteWireSection(CDomeShape& shape, IncludeSink& file, std::string_view id, const WireGrid& grid) {
    file.Text(kWireDefaults);
    file.Text("#declare ");
    file.Text(id);
    file.Text("_Wire = union {\n");
    for (std::uint32_t i = 0; i < grid.columns; ++i) WriteColumn(shape, file, grid, i);
    // The last joint, at corner 2 of the last cell walked. Without columns
    // there is no such corner, so nothing is written in its place.
    if (grid.columns > 0) WriteSphere(shape, file, 2, NodeClass(grid, grid.columns, grid.rows));
    // Turns the z axis onto y, the usual upward axis in POV-Ray, and closes the union.
    file.Text("rotate <-90, 0, 0>\n}\n");
}
