// The printable lattice read back from the STL file: every rod and joint a
// closed shell of its own (each twenty consecutive triangles), the joints
// at the include file's default radii, a rod per grid line.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <regex>
#include <set>

#include "formats/dome_writer.h"
#include "geometry/dome_shape.h"
#include "io/memory_sink.h"
#include "mesh/grid_plan.h"
#include "mesh/lattice.h"
#include "mesh/print_job.h"
#include "tests/support/include_test_support.h"
#include "tests/support/solid_check.h"

using namespace cupolith;

namespace {

// A small wire frame: 5 sides x 2 main meridians with 1 secondary between
// (20 columns), 4 main parallels with 1 secondary (8 rows).
constexpr std::size_t kColumns = 20;
constexpr std::size_t kRows = 8;

CDomeShape WireOnly() {
    CDomeShape shape;
    shape.m_Face = 0;
    SetGrid(shape, 5, 2, 1, 4, 1);
    shape.SelectFunctions();
    return shape;
}

StlFile WriteLatticeStl(CDomeShape& shape, const TempFolder& folder, PrintReport* report = nullptr) {
    WriteOptions options;
    options.folder = folder.path();
    const PrintReport written = WriteDome(shape, "", options, FaceFormat::Stl);
    if (report) *report = written;
    return ReadStl(written.path);
}

// The print frame the job sets for the shape: the nodes span z = 0 .. 1,
// the joints reach past them.
PrintSpace SpaceOf(const CDomeShape& shape) {
    PrintJob job(shape, PlanGrids(shape), PrintSettings{});
    MemorySink scratch;
    OrderedSink sink(scratch, {}, 0);
    job.Count(sink);
    return job.space();
}

double Area(const StlTriangle& t) {
    const double u[3] = {t[1][0] - t[0][0], t[1][1] - t[0][1], t[1][2] - t[0][2]};
    const double v[3] = {t[2][0] - t[0][0], t[2][1] - t[0][1], t[2][2] - t[0][2]};
    const double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
    return std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) / 2;
}

// A joint is a regular icosahedron: twenty faces of one area. A prism's
// caps are cut into triangles of two sizes.
bool IsJoint(const std::vector<StlTriangle>& triangles, std::size_t first) {
    const double area = Area(triangles[first]);
    for (std::size_t t = first; t < first + 20; ++t)
        if (std::fabs(Area(triangles[t]) - area) > 1e-3 * area) return false;
    return true;
}

// The joint's radius: its corners' distance from their centre.
double JointRadius(const std::vector<StlTriangle>& triangles, std::size_t first) {
    std::set<StlPoint> corners;
    for (std::size_t t = first; t < first + 20; ++t) corners.insert(triangles[t].begin(), triangles[t].end());
    double centre[3] = {0, 0, 0};
    for (const StlPoint& p : corners)
        for (int k = 0; k < 3; ++k) centre[k] += p[k] / static_cast<double>(corners.size());
    const StlPoint& p = *corners.begin();
    return std::sqrt((p[0] - centre[0]) * (p[0] - centre[0]) + (p[1] - centre[1]) * (p[1] - centre[1]) +
                     (p[2] - centre[2]) * (p[2] - centre[2]));
}

}  // namespace

TEST(Lattice, EveryRodAndJointIsAClosedShellFacingOut) {
    TempFolder folder;
    CDomeShape shape = WireOnly();
    shape.m_MainDiagonal = 1.0;
    shape.m_SecondaryDiagonal = 1.0;
    PrintReport report;
    const StlFile file = WriteLatticeStl(shape, folder, &report);
    ASSERT_EQ(file.triangles.size() % 20, 0u);
    EXPECT_EQ(file.stated, report.elements);
    for (std::size_t first = 0; first < file.triangles.size(); first += 20) {
        const ClosedCheck check = CheckClosed(file.triangles, first, 20);
        ASSERT_TRUE(check.Closed()) << "shell " << first / 20;
        ASSERT_EQ(check.corners, 12u) << "shell " << first / 20;
        ASSERT_GT(check.volume, 0) << "shell " << first / 20;
    }
}

// One joint per distinct
// node (the apex once, the seam's nodes once), a rod per grid line segment
// but the top parallel's, whose ends meet; both diagonals of every cell.
TEST(Lattice, OneJointPerNodeAndOneRodPerSegment) {
    TempFolder folder;
    for (bool diagonals : {false, true}) {
        SCOPED_TRACE(diagonals ? "with diagonals" : "without");
        CDomeShape shape = WireOnly();
        shape.m_MainDiagonal = diagonals ? 1.0 : 0.0;
        shape.m_SecondaryDiagonal = diagonals ? 1.0 : 0.0;
        const StlFile file = WriteLatticeStl(shape, folder);
        std::size_t joints = 0;
        for (std::size_t first = 0; first < file.triangles.size(); first += 20)
            joints += IsJoint(file.triangles, first);
        const std::size_t columns = kColumns, rows = kRows;
        EXPECT_EQ(joints, columns * rows + 1);
        const std::size_t meridians = columns * rows, parallels = columns * rows;  // row 0's left out
        const std::size_t rods = meridians + parallels + (diagonals ? 2 * columns * rows : 0);
        EXPECT_EQ(file.triangles.size() / 20 - joints, rods);
    }
}

TEST(Lattice, JointsHaveTheIncludeFilesRadiiScaled) {
    TempFolder folder;
    CDomeShape shape = WireOnly();
    const StlFile file = WriteLatticeStl(shape, folder);
    const double scale = SpaceOf(shape).scale;  // millimetres a dome unit
    std::map<long, std::size_t> radii;          // in micrometres
    for (std::size_t first = 0; first < file.triangles.size(); first += 20)
        if (IsJoint(file.triangles, first)) ++radii[std::lround(JointRadius(file.triangles, first) / scale * 1e5)];
    ASSERT_EQ(radii.size(), 2u);
    EXPECT_EQ(radii.begin()->first, 2000);   // .02 dome units: secondary meridians' joints
    EXPECT_EQ(radii.rbegin()->first, 3000);  // .03: main meridians'
}

// The include file's spheres: where each is and its radius's default, by
// the name of its node's class. Where several stand at one point (the
// apex, one per meridian), POV-Ray shows the largest.
std::map<std::array<double, 3>, double> IncludeSpheres(const std::string& text) {
    std::map<std::string, double> declared;
    const std::regex declaration(R"(#declare (Sphere\w+Radius) = ([.0-9]+);)");
    for (std::sregex_iterator m(text.begin(), text.end(), declaration), end; m != end; ++m)
        declared[(*m)[1]] = std::stod((*m)[2]);
    EXPECT_EQ(declared.size(), 4u);
    std::map<std::array<double, 3>, double> spheres;
    const std::regex sphere(R"(sphere +\{ < ([-.0-9]+), ([-.0-9]+), ([-.0-9]+) >, (\w+) )");
    for (std::sregex_iterator m(text.begin(), text.end(), sphere), end; m != end; ++m) {
        const std::array<double, 3> centre{std::stod((*m)[1]), std::stod((*m)[2]), std::stod((*m)[3])};
        EXPECT_EQ(declared.count((*m)[4]), 1u) << (*m)[4];
        double& radius = spheres[centre];
        radius = std::max(radius, declared[(*m)[4]]);
    }
    return spheres;
}

// Every joint has its node's sphere's radius in the include file of the
// same dome: main and secondary meridians, main and secondary parallels,
// each of the four classes on its own nodes.
TEST(Lattice, EachJointHasTheRadiusOfItsNodesSphere) {
    TempFolder folder;
    CDomeShape shape = WireOnly();
    const std::map<std::array<double, 3>, double> spheres = IncludeSpheres(WriteAndRead(shape, folder));
    ASSERT_EQ(spheres.size(), kColumns * kRows + 1);
    const StlFile file = WriteLatticeStl(shape, folder);
    const PrintSpace space = SpaceOf(shape);
    std::set<std::array<double, 3>> matched;
    std::map<long, std::size_t> radii;  // in micrometres
    for (std::size_t first = 0; first < file.triangles.size(); first += 20) {
        if (!IsJoint(file.triangles, first)) continue;
        // Back to dome space: the print's scale, y turned round, its floor.
        std::set<StlPoint> corners;
        for (std::size_t t = first; t < first + 20; ++t)
            corners.insert(file.triangles[t].begin(), file.triangles[t].end());
        std::array<double, 3> centre{0, 0, 0};
        for (const StlPoint& p : corners)
            for (int k = 0; k < 3; ++k) centre[k] += p[k] / space.scale / static_cast<double>(corners.size());
        centre[1] = -centre[1];
        centre[2] += space.floor;
        auto nearest = spheres.begin();
        double distance = INFINITY;
        for (auto at = spheres.begin(); at != spheres.end(); ++at) {
            const double d = std::hypot(at->first[0] - centre[0], at->first[1] - centre[1], at->first[2] - centre[2]);
            if (d < distance) distance = d, nearest = at;
        }
        ASSERT_LT(distance, 1e-5) << "a joint where the include file has no sphere";
        EXPECT_NEAR(JointRadius(file.triangles, first) / space.scale, nearest->second, 1e-6)
            << "the joint at " << nearest->first[0] << ", " << nearest->first[1] << ", " << nearest->first[2];
        EXPECT_TRUE(matched.insert(nearest->first).second) << "two joints at one node";
        ++radii[std::lround(nearest->second * 1e5)];
    }
    EXPECT_EQ(matched.size(), spheres.size());
    EXPECT_EQ(radii.size(), 2u) << "both radii among the joints";
}

// The lattice's radii are the include file's defaults, name by name.
TEST(Lattice, RadiiAreTheIncludeFilesDefaults) {
    TempFolder folder;
    CDomeShape shape;
    shape.SelectFunctions();
    std::string text = WriteAndRead(shape, folder);
    text.resize(text.find("_Wire = union"));  // the defaults are all before
    std::map<std::string, double> declared;
    const std::regex declaration(R"(#declare (\w+Radius) = ([.0-9]+);)");
    for (std::sregex_iterator m(text.begin(), text.end(), declaration), end; m != end; ++m)
        declared[(*m)[1]] = std::stod((*m)[2]);
    const LatticeRadii& r = kLatticeRadii;
    const std::map<std::string, double> expected = {
        {"MainMeridianRadius", r.meridian[0]},  {"SecondaryMeridianRadius", r.meridian[1]},
        {"MainParallelRadius", r.parallel[0]},  {"SecondaryParallelRadius", r.parallel[1]},
        {"MainDiagonalRadius", r.mainDiagonal}, {"SecondaryDiagonalRadius", r.secondaryDiagonal},
        {"SphereMPRadius", r.joint[0]},         {"SpheremPRadius", r.joint[1]},
        {"SphereMpRadius", r.joint[2]},         {"SpherempRadius", r.joint[3]},
    };
    EXPECT_EQ(declared, expected);
}

TEST(Lattice, FaceAndWireTogetherGiveTheSolidThenTheShells) {
    TempFolder folder;
    CDomeShape shape = WireOnly();
    shape.m_Face = 1;
    const StlFile both = WriteLatticeStl(shape, folder);
    shape.m_Wire = 0;
    const StlFile face = WriteLatticeStl(shape, folder);
    shape.m_Wire = 1;
    shape.m_Face = 0;
    const StlFile wire = WriteLatticeStl(shape, folder);
    EXPECT_EQ(both.stated, face.stated + wire.stated);
    EXPECT_TRUE(CheckClosed(both.triangles, 0, face.triangles.size()).Closed());
}
