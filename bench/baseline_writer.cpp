/*
 * Turns a dome shape into scene text made of triangles, cylinders and spheres.
 * BaselineWriter::Write settles the identifier and checks the grid counts, then emits the wire
 * section and the face section in that order. Each section walks the columns and, within them, the
 * rows, has the shape's corner or stencil array filled for the cell, and hands those points to
 * small functions that format one line at a time into a Sink. Those arrays are shared scratch
 * space, so the points must be used before the next cell is computed. Elements with a point that
 * is not finite are dropped and counted.
 */
#include "bench/baseline_writer.h"

#include <locale.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <limits>
#include <stdexcept>

#include "formats/write_options.h"

namespace cupolith {

namespace {

// The largest count the 32-bit loop counters can hold, 4294967295.
constexpr std::uint64_t kMaxCount = std::numeric_limits<std::uint32_t>::max();

// printf in the C locale for this thread, whatever the process's locale.
class CNumericScope {
public:
    // m_c must stay declared before m_previous: members are initialised in declaration order, and
    // uselocale needs the new locale. Without the switch, a process locale with a decimal comma
    // would print 0,500000 and break the comma-separated vectors.
    CNumericScope() : m_c(newlocale(LC_ALL_MASK, "C", nullptr)), m_previous(uselocale(m_c)) {}
    ~CNumericScope() {
        // The thread must leave the C locale before that locale is freed. Being in a destructor,
        // this also happens when a write throws.
        uselocale(m_previous);
        freelocale(m_c);
    }
    CNumericScope(const CNumericScope&) = delete;
    CNumericScope& operator=(const CNumericScope&) = delete;

private:
    locale_t m_c;
    locale_t m_previous;
};

class Sink {
public:
    virtual ~Sink() = default;
    virtual void Write(const char* data, std::size_t size) = 0;
};

class StringSink : public Sink {
public:
    // Holds a reference, so the string must outlive the sink. Text is appended after whatever the
    // string already contains.
    explicit StringSink(std::string& out) : m_out(out) {}
    void Write(const char* data, std::size_t size) override { m_out.append(data, size); }

private:
    std::string& m_out;
};

class FileSink : public Sink {
public:
    explicit FileSink(std::FILE* out) : m_out(out) {}
    void Write(const char* data, std::size_t size) override {
        // fwrite goes through the stream's buffer, so a full disk may show up only when the caller
        // flushes or closes the file.
        if (std::fwrite(data, 1, size, m_out) != size)
            throw std::runtime_error(std::string("baseline writer: ") + std::strerror(errno));
    }

private:
    std::FILE* m_out;
};

// Exact products of counts, saturated far above anything that fits.
std::uint64_t Times(std::uint64_t a, std::uint64_t b) {
    // Dividing first detects the overflow without causing it, and the zero test protects the
    // division. With a = 2^40 and b = 2^30 the quotient is 2^24 - 1, b is larger, and the result
    // saturates, so CheckedCount still rejects it instead of seeing a small wrapped number.
    if (a != 0 && b > std::numeric_limits<std::uint64_t>::max() / a) return std::numeric_limits<std::uint64_t>::max();
    return a * b;
}

// Accepts 4294967295 and throws for 4294967296; zero passes. The cast below therefore loses
// nothing.
std::uint32_t CheckedCount(std::uint64_t count, const char* what) {
    if (count > kMaxCount)
        throw GridTooLarge(std::string("The grid has too many ") + what + ": " + std::to_string(count));
    return static_cast<std::uint32_t>(count);
}

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Tells whether a normal still has a direction once printed. A component just above 0.00001 prints
// as 0.000010, while a vector such as (0.000004, 0, 0) would print as all zeros and is refused.
bool Usable(const Point3& n) {
    return Finite(n) && (std::fabs(n.x) > 0.00001 || std::fabs(n.y) > 0.00001 || std::fabs(n.z) > 0.00001);
}

// Each default sits inside #ifndef, so a scene that declares a radius or material before including
// the file keeps its own. The uneven spaces are part of the output, which is compared byte for
// byte. The materials refer to DomeDefault, which Write declares first.
const char* const kWireDefaults =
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

// Indexed by segment kind (meridian, parallel, main and secondary diagonal)
// and, for the first two, by rank.
const char* const kCylinderFormats[4][2] = {
    {"cylinder { < %lf, %lf, %lf >, < %lf, %lf, %lf >, MainMeridianRadius  material{MainMeridianMaterial}}\n",
     "cylinder { < %lf, %lf, %lf >, < %lf, %lf, %lf >, SecondaryMeridianRadius  "
     "material{SecondaryMeridianMaterial}}\n"},
    {"cylinder { < %lf, %lf, %lf >, < %lf, %lf, %lf >, MainParallelRadius material{MainParallelMaterial}}\n",
     "cylinder { < %lf, %lf, %lf >, < %lf, %lf, %lf >, SecondaryParallelRadius "
     "material{SecondaryParallelMaterial}}\n"},
    {"cylinder { < %lf, %lf, %lf >, < %lf, %lf, %lf >, MainDiagonalRadius material{MainDiagonalMaterial}}\n",
     "cylinder { < %lf, %lf, %lf >, < %lf, %lf, %lf >, MainDiagonalRadius material{MainDiagonalMaterial}}\n"},
    {"cylinder { < %lf, %lf, %lf >, < %lf, %lf, %lf >, SecondaryDiagonalRadius "
     "material{SecondaryDiagonalMaterial}}\n",
     "cylinder { < %lf, %lf, %lf >, < %lf, %lf, %lf >, SecondaryDiagonalRadius "
     "material{SecondaryDiagonalMaterial}}\n"},
};

// Indexed by node class: 2 x (parallel secondary) + (meridian secondary).
const char* const kSphereFormats[4] = {
    "sphere   { < %lf, %lf, %lf >, SphereMPRadius material{SphereMPMaterial}}\n ",
    "sphere   { < %lf, %lf, %lf >, SpheremPRadius material{SpheremPMaterial}}\n ",
    "sphere   { < %lf, %lf, %lf >, SphereMpRadius material{SphereMpMaterial}}\n ",
    "sphere   { < %lf, %lf, %lf >, SpherempRadius material{SpherempMaterial}}\n ",
};

// Meant for one Write per object: the element counters start at zero on construction and are not
// reset. It overwrites the shape's m_Corner, m_Stencil and m_Normal, so one shape must not serve
// two writers at once.
class BaselineWriter {
public:
    BaselineWriter(CDomeShape& shape, Sink& sink) : m_shape(shape), m_sink(sink) {}

    BaselineReport Write(std::string_view name) {
        const std::string id = BaselineIdentifier(name);
        BaselineReport report;
        // Leaves before the count check, so a shape with both parts off yields an empty report
        // even if its grid would be too large.
        if (m_shape.m_Wire == 0 && m_shape.m_Face == 0) return report;
        // Must come before the first Text call, so that GridTooLarge leaves the output untouched,
        // and before the sections, which read the counts stored here.
        CheckCounts();
        const CNumericScope numeric;
        Text("// Cupolith : " + id + "\n");
        Text("#declare DomeDefault=material{texture{pigment {color rgb<.8,.8,1>}}}\n");
        if (m_shape.m_Wire != 0) WireSection(id);
        if (m_shape.m_Face != 0) FaceSection(id);
        report.written = true;
        report.elements = m_elements;
        report.leftOut = m_leftOut;
        return report;
    }

private:
    // Every count of a section that will be written, before any byte is.
    void CheckCounts() {
        // A section that is switched off is not checked, so its oversized counts cannot block the
        // other one.
        if (m_shape.m_Face != 0) {
            m_columns = CheckedCount(Times(m_shape.m_Meridian, m_shape.m_Sides), "face columns");
        }
        if (m_shape.m_Wire != 0) {
            // Widened to 64 bits before adding one: 4294967295 + 1 would wrap to 0 in 32 bits, and
            // the period is later used as a divisor.
            m_meridianPeriod = std::uint64_t{m_shape.m_SecondaryMeridian} + 1;
            m_parallelPeriod = std::uint64_t{m_shape.m_SecondaryParallel} + 1;
            // For example, 100 main meridians with 1 secondary between them give a period of 2,
            // and with 5 sides 100 x 2 x 5 = 1000 columns. Rows below are built the same way but
            // without the sides.
            m_wireColumns =
                CheckedCount(Times(Times(m_shape.m_MainMeridian, m_meridianPeriod), m_shape.m_Sides), "wire columns");
            m_wireRows = CheckedCount(Times(m_shape.m_MainParallel, m_parallelPeriod), "wire rows");
        }
    }

    void Text(const std::string& text) { m_sink.Write(text.data(), text.size()); }

    // The attribute counts the hidden this argument as the first, so the format is argument 2 and
    // the values start at 3.
    __attribute__((format(printf, 2, 3))) void Line(const char* format, ...) {
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(m_line, sizeof m_line, format, args);
        va_end(args);
        // vsnprintf returns the length it wanted, so a value of at least the buffer size means the
        // line was cut. Throwing here keeps a truncated line from reaching the sink. The widest
        // number has a sign, 309 digits, a point and 6 decimals.
        if (n < 0 || static_cast<std::size_t>(n) >= sizeof m_line) throw std::logic_error("baseline line overflow");
        m_sink.Write(m_line, static_cast<std::size_t>(n));
    }

    // --- faces ---

    void FaceSection(const std::string& id) {
        Text("#ifndef  (FaceMaterial )\n");
        Text("        #declare FaceMaterial = DomeDefault\n");
        Text("#end      \n");
        Text("#declare " + id + "_Face = union {\n");
        // With no columns this is a floating division by zero, which is harmless because the loop
        // then never runs; the same goes for dv and rows. The union is still opened and closed.
        const double du = (PI_LITERAL + PI_LITERAL) / static_cast<double>(m_columns);
        const std::uint32_t rows = m_shape.m_Parallel;
        const double dv = 1.0 / static_cast<double>(rows);
        for (std::uint32_t i = 0; i < m_columns; ++i) {
            // Multiplied from the index instead of accumulated, so rounding does not build up over
            // the columns. With 200 rows, dv is 0.005 and the last row starts at 0.995.
            const double u = static_cast<double>(i) * du;
            for (std::uint32_t j = 0; j < rows; ++j) {
                const double v = static_cast<double>(j) * dv;
                if (m_shape.m_Smooth == 0) {
                    FlatCell(u, v, du, dv);
                } else {
                    SmoothCell(u, v, du, dv);
                }
            }
        }
        Text("material {FaceMaterial}\n");
        Text("rotate <-90, 0, 0>\n}\n");
    }

    void FlatCell(double u, double v, double du, double dv) {
        m_shape.ComputeCorners(u, v, du, dv);
        // The two triangles share corners 0 and 2. A non-finite corner 1 or 3 costs one triangle,
        // while a non-finite corner 0 or 2 costs both.
        FlatTriangle(m_shape.m_Corner[0], m_shape.m_Corner[1], m_shape.m_Corner[2]);
        FlatTriangle(m_shape.m_Corner[2], m_shape.m_Corner[3], m_shape.m_Corner[0]);
    }

    void FlatTriangle(const Point3& a, const Point3& b, const Point3& c) {
        if (!Finite(a) || !Finite(b) || !Finite(c)) {
            ++m_leftOut;
            return;
        }
        Line("triangle { <%lf, %lf, %lf>, <%lf, %lf, %lf>, <%lf, %lf, %lf> }\n", a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y,
             c.z);
        ++m_elements;
    }

    // The twelve points around the cell, the angle and height stepped in
    // place so that each point sees the rounding of the steps before it.
    void ComputeStencil(double u, double v, double du, double dv) {
        // Offsets from (u, v) in steps of (du, dv): 0 to 3 are the cell itself at (0,0), (1,0),
        // (1,1), (0,1); 4 and 5 lie one row before at (0,-1), (1,-1); 6 and 7 one column on at
        // (2,0), (2,1); 8 and 9 one row beyond at (1,2), (0,2); 10 and 11 one column back at
        // (-1,1), (-1,0). On the first and last rows V leaves the range 0 to 1.
        Point3* s = m_shape.m_Stencil;
        double U = u;
        double V = v;
        m_shape.GetPoint(U, V, s[0]);
        U = U + du;
        m_shape.GetPoint(U, V, s[1]);
        V = V + dv;
        m_shape.GetPoint(U, V, s[2]);
        // Adding du and taking it away again need not return exactly to u. Writing u here, or 2 *
        // dv for the two steps below, could change a last printed digit.
        U = U - du;
        m_shape.GetPoint(U, V, s[3]);
        V = V - dv;
        V = V - dv;
        m_shape.GetPoint(U, V, s[4]);
        U = U + du;
        m_shape.GetPoint(U, V, s[5]);
        U = U + du;
        V = V + dv;
        m_shape.GetPoint(U, V, s[6]);
        V = V + dv;
        m_shape.GetPoint(U, V, s[7]);
        V = V + dv;
        U = U - du;
        m_shape.GetPoint(U, V, s[8]);
        U = U - du;
        m_shape.GetPoint(U, V, s[9]);
        V = V - dv;
        U = U - du;
        m_shape.GetPoint(U, V, s[10]);
        V = V - dv;
        m_shape.GetPoint(U, V, s[11]);
    }

    // The cross product (a - b) x (a - e). Swapping q and r reverses its sign. It is not
    // normalised, so larger triangles weigh more in the sum.
    Point3 CrossStencil(int p, int q, int r) const {
        const Point3& a = m_shape.m_Stencil[p];
        const Point3& b = m_shape.m_Stencil[q];
        const Point3& e = m_shape.m_Stencil[r];
        Point3 out;
        out.x = (a.y - b.y) * (a.z - e.z) - (a.z - b.z) * (a.y - e.y);
        out.y = (a.x - e.x) * (a.z - b.z) - (a.z - e.z) * (a.x - b.x);
        out.z = (a.x - b.x) * (a.y - e.y) - (a.y - b.y) * (a.x - e.x);
        return out;
    }

    void SumNormal(const Point3 products[4], int k) {
        Point3& n = m_shape.m_Normal[k];
        // Product 3 is added before product 2. Floating-point addition depends on the order, so
        // reordering the terms could change the printed text.
        n.x = ((products[0].x + products[1].x) + products[3].x) + products[2].x;
        n.y = ((products[0].y + products[1].y) + products[3].y) + products[2].y;
        n.z = ((products[0].z + products[1].z) + products[3].z) + products[2].z;
    }

    void SmoothCell(double u, double v, double du, double dv) {
        // Per corner: previous row, previous column, next column, next row.
        static constexpr int kNeighbours[4][4] = {{4, 11, 1, 3}, {5, 0, 6, 2}, {1, 3, 7, 8}, {0, 10, 2, 9}};
        ComputeStencil(u, v, du, dv);
        // Each corner's normal sums the cross products of the four triangles around it, listed so
        // that they all turn the same way. For corner 0 the neighbours are points 4, 11, 1 and 3,
        // that is, the previous row, the previous column, the next column and the next row.
        for (int k = 0; k < 4; ++k) {
            const int previousRow = kNeighbours[k][0];
            const int previousColumn = kNeighbours[k][1];
            const int nextColumn = kNeighbours[k][2];
            const int nextRow = kNeighbours[k][3];
            const Point3 products[4] = {
                CrossStencil(k, previousRow, previousColumn),
                CrossStencil(k, nextColumn, previousRow),
                CrossStencil(k, nextRow, nextColumn),
                CrossStencil(k, previousColumn, nextRow),
            };
            SumNormal(products, k);
        }
        WriteSmoothTriangle(0, 1, 2);
        WriteSmoothTriangle(2, 3, 0);
    }

    void WriteSmoothTriangle(int p, int q, int r) {
        const Point3* s = m_shape.m_Stencil;
        const Point3* n = m_shape.m_Normal;
        // A bad position drops the triangle, but a bad normal does not: the branch below then
        // writes it as a plain triangle, and it still counts as written.
        if (!Finite(s[p]) || !Finite(s[q]) || !Finite(s[r])) {
            ++m_leftOut;
            return;
        }
        if (Usable(n[p]) && Usable(n[q]) && Usable(n[r])) {
            Line(
                "smooth_triangle { <%lf, %lf, %lf>, <%lf, %lf, %lf> <%lf, %lf, %lf>, <%lf, %lf, %lf>\t<%lf, %lf, "
                "%lf>, <%lf, %lf, %lf> } \n",
                s[p].x, s[p].y, s[p].z, n[p].x, n[p].y, n[p].z, s[q].x, s[q].y, s[q].z, n[q].x, n[q].y, n[q].z, s[r].x,
                s[r].y, s[r].z, n[r].x, n[r].y, n[r].z);
        } else {
            Line("triangle { <%lf, %lf, %lf>,<%lf, %lf, %lf>, <%lf, %lf, %lf> } \n", s[p].x, s[p].y, s[p].z, s[q].x,
                 s[q].y, s[q].z, s[r].x, s[r].y, s[r].z);
        }
        ++m_elements;
    }

    // --- wire frame ---

    int NodeClass(std::uint64_t i, std::uint64_t j) const {
        // A node is main where its index is a multiple of the period. With both periods 2, node
        // (3, 4) gives 2 x 0 + 1 = 1, a secondary meridian on a main parallel. The closing
        // indices, columns and rows, are multiples of their periods and so give 0.
        return 2 * (j % m_parallelPeriod != 0 ? 1 : 0) + (i % m_meridianPeriod != 0 ? 1 : 0);
    }

    void WireSection(const std::string& id) {
        Text(kWireDefaults);
        Text("#declare " + id + "_Wire = union {\n");
        const std::uint32_t columns = m_wireColumns;
        const std::uint32_t rows = m_wireRows;
        const double du = (PI_LITERAL + PI_LITERAL) / static_cast<double>(columns);
        const double dv = 1.0 / static_cast<double>(rows);
        const int mainDiagonal = m_shape.m_MainDiagonal != 0.0 ? 1 : 0;
        const int secondaryDiagonal = m_shape.m_SecondaryDiagonal != 0.0 ? 1 : 0;
        for (std::uint32_t i = 0; i < columns; ++i) {
            const double u = static_cast<double>(i) * du;
            const bool lastColumn = i == columns - 1;
            for (std::uint32_t j = 0; j < rows; ++j) {
                const double v = static_cast<double>(j) * dv;
                m_shape.ComputeCorners(u, v, du, dv);
                // Each cell writes the rods that start at its corner 0 plus the optional
                // diagonals, and leaves its far edges to the neighbouring cells, so shared edges
                // are not written twice.
                WriteCylinder(0, 1, 1, 1, j % m_parallelPeriod != 0);
                WriteCylinder(0, 2, 2, mainDiagonal, 0);
                WriteCylinder(0, 3, 0, 1, i % m_meridianPeriod != 0);
                WriteCylinder(1, 3, 3, secondaryDiagonal, 0);
                WriteSphere(0, NodeClass(i, j));
                // No further column follows to write this edge and its joints, so the last one
                // does it itself, as main lines.
                if (lastColumn) {
                    WriteCylinder(1, 2, 0, 1, 0);
                    WriteSphere(1, NodeClass(columns, j));
                }
            }
            // Without rows the inner loop has filled no corners and dv is infinite, so the corners
            // are computed here with zero height. Otherwise the two calls below use those left by
            // the last row.
            if (rows == 0) m_shape.ComputeCorners(u, 0.0, du, 0.0);
            WriteCylinder(2, 3, 1, 1, 0);
            WriteSphere(3, NodeClass(i, rows));
        }
        // The last joint; a grid without columns has none to place.
        if (columns > 0) WriteSphere(2, NodeClass(columns, rows));
        Text("rotate <-90, 0, 0>\n}\n");
    }

    // kind picks the format row and secondary its rank; the diagonals have the same text for both
    // ranks. Corners are read from the latest ComputeCorners.
    void WriteCylinder(int a, int b, int kind, int enabled, int secondary) {
        if (enabled == 0) return;
        const Point3& A = m_shape.m_Corner[a];
        const Point3& B = m_shape.m_Corner[b];
        // A rod with an end that is not finite has no length to test: it is
        // counted as left out, like any element that cannot be written.
        if (!Finite(A) || !Finite(B)) {
            ++m_leftOut;
            return;
        }
        // A rod whose ends agree to within 0.00001 on all three axes is skipped and counted
        // neither as written nor as left out. Ends at x = 0 and x = 0.000004, otherwise equal, are
        // such a case.
        if (!(std::fabs(A.x - B.x) > 0.00001 || std::fabs(A.y - B.y) > 0.00001 || std::fabs(A.z - B.z) > 0.00001)) {
            return;
        }
        Line(kCylinderFormats[kind][secondary != 0 ? 1 : 0], A.x, A.y, A.z, B.x, B.y, B.z);
        ++m_elements;
    }

    void WriteSphere(int corner, int nodeClass) {
        const Point3& c = m_shape.m_Corner[corner];
        if (!Finite(c)) {
            ++m_leftOut;
            return;
        }
        Line(kSphereFormats[nodeClass], c.x, c.y, c.z);
        ++m_elements;
    }

    CDomeShape& m_shape;
    Sink& m_sink;
    std::uint32_t m_columns = 0;
    std::uint32_t m_wireColumns = 0;
    std::uint32_t m_wireRows = 0;
    // Periods start at 1 so that the modulus is defined. No secondary lines also means 1, which
    // makes every line a main one.
    std::uint64_t m_meridianPeriod = 1;
    std::uint64_t m_parallelPeriod = 1;
    std::uint64_t m_elements = 0;
    std::uint64_t m_leftOut = 0;
    // Eighteen numbers of up to 317 characters each, and the words around.
    char m_line[18 * 320 + 256];
};

// The length of the UTF-8 sequence that starts at text[0], or 1 when the
// bytes are not one: a stray byte is a character of its own.
std::size_t CharacterLength(std::string_view text) {
    // Reads text[0], so the view must not be empty.
    const auto lead = static_cast<unsigned char>(text[0]);
    std::size_t length = 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
    }
    // A sequence cut off by the end of the name counts as single bytes. So does one whose
    // following bytes lack the 10xxxxxx pattern: C3 A9 has length 2, but C3 followed by a letter
    // has length 1.
    if (length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k) {
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80) return 1;
    }
    return length;
}

// Explicit ranges keep the result independent of the locale, unlike isalnum, and bytes above 127
// fall outside them.
bool IdentifierByte(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

std::string BaselineIdentifier(std::string_view name) {
    std::string id;
    // Each pass removes at least one byte, so the loop ends. For example, "2nd dôme" becomes
    // "2nd_d_me", and the leading digit then makes it "_2nd_d_me".
    while (!name.empty()) {
        if (IdentifierByte(name[0])) {
            id += name[0];
            name.remove_prefix(1);
        } else {
            id += '_';
            name.remove_prefix(CharacterLength(name));
        }
    }
    if (id.empty()) return "Dome";
    if (id[0] >= '0' && id[0] <= '9') id.insert(id.begin(), '_');
    return id;
}

BaselineReport WriteBaselineInclude(CDomeShape& shape, std::string_view name, std::string& out) {
    StringSink sink(out);
    return BaselineWriter(shape, sink).Write(name);
}

// The file stays the caller's: it is neither flushed nor closed here.
BaselineReport WriteBaselineInclude(CDomeShape& shape, std::string_view name, std::FILE* out) {
    FileSink sink(out);
    return BaselineWriter(shape, sink).Write(name);
}

}  // namespace cupolith
