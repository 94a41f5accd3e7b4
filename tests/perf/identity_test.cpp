// The real writer and the plain reference writer must write the same bytes
// for every shape, mesh kind and odd grid, so that no speed-up of the real
// one can change a file without this test noticing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>

#include "bench/baseline_writer.h"
#include "formats/include_writer.h"
#include "geometry/base_outlines.h"
#include "geometry/dome_shape.h"
#include "geometry/slope_profiles.h"
#include "geometry/window_profiles.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

class IdentityTest : public ::testing::Test {
protected:
    // Both writers on the same record; the first difference, with its line,
    // is reported, and so is a difference of the counts. `threads` goes to
    // the real writer (0: its own choice).
    void ExpectSameFile(CDomeShape& shape, std::string_view name, const std::string& context, unsigned threads = 0) {
        std::string expected;
        const BaselineReport baseline = WriteBaselineInclude(shape, name, expected);
        WriteOptions options;
        options.folder = m_folder.path();
        options.threads = threads;
        const WriteReport real = WriteIncludeFile(shape, name, options);
        const std::string where = context + " threads " + std::to_string(threads);
        ASSERT_EQ(real.written, baseline.written) << where;
        if (!real.written) return;
        const std::string actual = ReadFile(real.path);
        if (actual != expected) {
            std::size_t at = 0;
            while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
            const std::size_t lineStart = expected.rfind('\n', at == 0 ? 0 : at - 1);
            const std::size_t from = lineStart == std::string::npos ? 0 : lineStart + 1;
            ADD_FAILURE() << where << ": files differ at byte " << at << " (sizes " << actual.size() << " and "
                          << expected.size() << ")\n  real:     " << actual.substr(from, actual.find('\n', at) - from)
                          << "\n  baseline: " << expected.substr(from, expected.find('\n', at) - from);
        }
        EXPECT_EQ(real.elements, baseline.elements) << where;
        EXPECT_EQ(real.leftOut, baseline.leftOut) << where;
        EXPECT_EQ(real.path.filename().string(), BaselineIdentifier(name) + ".INC") << where;
        std::filesystem::remove(real.path);
    }

    TempFolder m_folder;
};

// A small grid whose wire and face counts agree, as the dialog keeps them.
void SmallGrid(CDomeShape& shape, std::uint32_t mainMeridian, std::uint32_t secondaryMeridian,
               std::uint32_t mainParallel, std::uint32_t secondaryParallel) {
    shape.m_MainMeridian = mainMeridian;
    shape.m_SecondaryMeridian = secondaryMeridian;
    shape.m_MainParallel = mainParallel;
    shape.m_SecondaryParallel = secondaryParallel;
    shape.m_Meridian = mainMeridian * (secondaryMeridian + 1);
    shape.m_Parallel = mainParallel * (secondaryParallel + 1);
}

void Select(CDomeShape& shape, std::size_t base, std::size_t slope, std::size_t window) {
    shape.m_BaseIndex = static_cast<std::int32_t>(base);
    shape.m_SlopeIndex = static_cast<std::int32_t>(slope);
    shape.m_WindowIndex = static_cast<std::int32_t>(window);
    shape.SelectFunctions();
}

std::string Describe(const CDomeShape& s) {
    std::ostringstream out;
    out << "base " << s.m_BaseIndex << " slope " << s.m_SlopeIndex << " window " << s.m_WindowIndex << " sides "
        << s.m_Sides << " parameter " << s.m_Parameter << " twist " << s.m_Twist << " inverse " << s.m_Inverse
        << " smooth " << s.m_Smooth << " wire " << s.m_Wire << " face " << s.m_Face;
    return out.str();
}

// Parameters that vary with the case number: plain and twisted, inverse and
// not, and now and then a singular base parameter.
void Vary(CDomeShape& shape, std::size_t k) {
    const double parameters[] = {1.0, 0.35, -1.0, 2.0};
    const double twists[] = {0.0, 45.0, -120.0};
    shape.m_Parameter = parameters[k % 4];
    shape.m_Twist = twists[k % 3];
    shape.m_Inverse = static_cast<std::int32_t>(k / 2 % 2);
    shape.m_Sides = static_cast<std::uint32_t>(3 + k % 4);
    shape.m_PerSide = k % 5 == 0 ? 2.5 : 1.0;
    shape.m_Height = 0.5;
}

}  // namespace

// Every base outline with every slope profile, and every window with every
// base outline, each as a wire frame with flat faces and as smooth faces.
TEST_F(IdentityTest, EveryShapeFlatSmoothAndWire) {
    std::size_t k = 0;
    auto check = [&](std::size_t base, std::size_t slope, std::size_t window) {
        CDomeShape shape;
        Select(shape, base, slope, window);
        Vary(shape, k);
        SmallGrid(shape, 2, 1, 2, 1);
        shape.m_MainDiagonal = k % 2 == 0 ? 1.0 : 0.0;
        shape.m_SecondaryDiagonal = k % 3 == 0 ? 1.0 : 0.0;
        ExpectSameFile(shape, "shape", Describe(shape));
        shape.m_Wire = 0;
        shape.m_Smooth = 1;
        ExpectSameFile(shape, "shape", Describe(shape));
        ++k;
    };
    for (std::size_t base = 0; base < kBaseOutlines.size(); ++base) {
        for (std::size_t slope = 0; slope < kSlopeProfiles.size(); ++slope)
            check(base, slope, (base + slope) % kWindowProfiles.size());
        for (std::size_t window = 0; window < kWindowProfiles.size(); ++window)
            check(base, (base * 3 + window) % kSlopeProfiles.size(), window);
    }
}

// The default dome in all its outputs, with both diagonals, and twisted.
TEST_F(IdentityTest, DefaultDomeInEveryOutput) {
    struct Case {
        std::int32_t wire;
        std::int32_t face;
        std::int32_t smooth;
        double diagonals;
        double twist;
    };
    const Case cases[] = {
        {1, 1, 0, 0.0, 0.0},  {1, 1, 1, 1.0, 0.0}, {1, 0, 0, 1.0, 30.0},
        {0, 1, 1, 0.0, 30.0}, {0, 1, 0, 0.0, 0.0}, {0, 0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        CDomeShape shape;
        shape.m_Wire = c.wire;
        shape.m_Face = c.face;
        shape.m_Smooth = c.smooth;
        shape.m_MainDiagonal = c.diagonals;
        shape.m_SecondaryDiagonal = c.diagonals;
        shape.m_Twist = c.twist;
        ExpectSameFile(shape, "", Describe(shape));
    }
}

// Names: blanks, characters no identifier may hold, a leading digit,
// non-ASCII letters, nothing at all.
TEST_F(IdentityTest, DomeNames) {
    for (std::string_view name : {"", "my dome", "a-b c", "\xc3\xa9t\xc3\xa9", "2dome", "x.y", "_", "Dome"}) {
        CDomeShape shape;
        SmallGrid(shape, 1, 0, 1, 0);
        ExpectSameFile(shape, name, "name \"" + std::string(name) + "\"");
    }
}

// Grids at the edges: one cell, no rows, no columns, and face counts that
// differ from the wire frame's.
TEST_F(IdentityTest, EdgeGrids) {
    struct Case {
        std::uint32_t sides;
        std::uint32_t mainMeridian;
        std::uint32_t secondaryMeridian;
        std::uint32_t mainParallel;
        std::uint32_t secondaryParallel;
        std::uint32_t meridian;
        std::uint32_t parallel;
    };
    const Case cases[] = {
        {3, 1, 0, 1, 0, 1, 1},     // the three-sided case
        {1, 1, 0, 1, 0, 1, 1},     // one column
        {5, 4, 4, 0, 1, 20, 0},    // no rows
        {5, 0, 4, 20, 1, 0, 40},   // no columns
        {0, 4, 4, 20, 1, 20, 40},  // no sides
        {4, 2, 3, 3, 2, 5, 7},     // face counts of their own
        {3, 1, 7, 1, 9, 8, 10},
    };
    for (const Case& c : cases) {
        for (std::int32_t smooth : {0, 1}) {
            CDomeShape shape;
            shape.m_Sides = c.sides;
            shape.m_MainMeridian = c.mainMeridian;
            shape.m_SecondaryMeridian = c.secondaryMeridian;
            shape.m_MainParallel = c.mainParallel;
            shape.m_SecondaryParallel = c.secondaryParallel;
            shape.m_Meridian = c.meridian;
            shape.m_Parallel = c.parallel;
            shape.m_Smooth = smooth;
            shape.m_MainDiagonal = 1.0;
            shape.m_SecondaryDiagonal = 1.0;
            ExpectSameFile(shape, "edge",
                           Describe(shape) + " grid " + std::to_string(c.meridian) + "x" + std::to_string(c.parallel));
        }
    }
}

// Both refuse the same counts, and neither writes a file for them.
TEST_F(IdentityTest, RefusesTheSameCounts) {
    CDomeShape shape;
    shape.m_Meridian = 1u << 31;
    shape.m_Sides = 2;
    std::string text;
    EXPECT_THROW(WriteBaselineInclude(shape, "big", text), GridTooLarge);
    WriteOptions options;
    options.folder = m_folder.path();
    EXPECT_THROW(WriteIncludeFile(shape, "big", options), GridTooLarge);
    EXPECT_FALSE(std::filesystem::exists(m_folder / "big.INC"));
}

// The real writer cuts each section into chunks of cells, formatted by
// several threads and written in order. Whatever the thread count, a chunk
// may start in the middle of a column, end on its last row (where the wire
// frame closes the column) or span several short columns: the bytes must
// not show it.
TEST_F(IdentityTest, EveryThreadCountAndChunkEdge) {
    struct Grid {
        std::uint32_t sides;
        std::uint32_t mainMeridian;
        std::uint32_t secondaryMeridian;
        std::uint32_t mainParallel;
        std::uint32_t secondaryParallel;
    };
    const Grid grids[] = {
        {5, 4, 1, 1, 0},   // one row: every chunk spans many columns
        {3, 5, 2, 7, 0},   // seven rows: edges anywhere in a column
        {4, 2, 3, 4, 3},   // sixteen rows, as many as a small chunk
        {3, 3, 0, 17, 0},  // seventeen
        {6, 2, 1, 20, 1},  // forty
    };
    std::size_t k = 0;
    for (const Grid& g : grids) {
        for (unsigned threads : {1u, 2u, 3u, 5u}) {
            for (int mode = 0; mode < 2; ++mode) {
                CDomeShape shape;
                Select(shape, k % kBaseOutlines.size(), k % kSlopeProfiles.size(), k % kWindowProfiles.size());
                Vary(shape, k++);
                shape.m_Sides = g.sides;
                SmallGrid(shape, g.mainMeridian, g.secondaryMeridian, g.mainParallel, g.secondaryParallel);
                shape.m_MainDiagonal = 1.0;
                shape.m_SecondaryDiagonal = mode == 0 ? 1.0 : 0.0;
                shape.m_Smooth = mode;
                ExpectSameFile(shape, "chunks", Describe(shape), threads);
            }
        }
    }
}

// Columns taller than the row table the threads share: past its rows each
// thread samples the heights itself, a block at a time, and a chunk may
// begin anywhere in such a block.
TEST_F(IdentityTest, ColumnsTallerThanTheSharedRowTable) {
    for (std::int32_t smooth : {0, 1}) {
        CDomeShape shape;
        Select(shape, 2, 5, 3);
        shape.m_Twist = 75.0;
        shape.m_Inverse = 1;
        shape.m_Sides = 1;
        SmallGrid(shape, 2, 0, 4096 + 300, 0);
        shape.m_Smooth = smooth;
        shape.m_MainDiagonal = 1.0;
        ExpectSameFile(shape, "tall", Describe(shape) + " rows " + std::to_string(shape.m_Parallel), 3);
    }
}

// A thousand and one columns around: the last one's far corners and the
// smooth stencil's points past a full turn come from (N - 1) du + du and
// beyond, which differ from N du in the last bit, for every window profile
// (the base outlines repeat after a turn only as far as 6.283185308 is one).
TEST_F(IdentityTest, TheSeamOfAFineGridForEveryWindow) {
    for (std::size_t window = 0; window < kWindowProfiles.size(); ++window) {
        CDomeShape shape;
        Select(shape, (window * 5) % kBaseOutlines.size(), (window * 7) % kSlopeProfiles.size(), window);
        shape.m_Sides = 7;
        shape.m_PerSide = 1.5;
        shape.m_Twist = window % 2 == 0 ? 0.0 : -20.0;
        SmallGrid(shape, 143, 0, 2, 0);
        shape.m_Smooth = window % 3 == 0 ? 0 : 1;
        shape.m_Wire = window % 3 == 0 ? 1 : 0;
        ExpectSameFile(shape, "seam", Describe(shape), 4);
    }
}

// Every window profile, twisted or not, inverse or not, in every output.
TEST_F(IdentityTest, EveryWindowTwistedAndInverse) {
    std::size_t k = 0;
    for (std::size_t window = 0; window < kWindowProfiles.size(); ++window) {
        for (double twist : {0.0, 33.3}) {
            for (std::int32_t inverse : {0, 1}) {
                for (std::int32_t smooth : {0, 1}) {
                    CDomeShape shape;
                    Select(shape, k % kBaseOutlines.size(), (k * 3) % kSlopeProfiles.size(), window);
                    ++k;
                    shape.m_Sides = 4;
                    shape.m_Height = 0.7;
                    shape.m_PerSide = 2.0;
                    shape.m_Twist = twist;
                    shape.m_Inverse = inverse;
                    shape.m_Smooth = smooth;
                    shape.m_Wire = smooth == 0 ? 1 : 0;
                    SmallGrid(shape, 2, 1, 3, 1);
                    ExpectSameFile(shape, "windows", Describe(shape), 3);
                }
            }
        }
    }
}

// Without rows the wire frame walks its columns alone, each one unit of a
// chunk, and without columns there is nothing to walk at all.
TEST_F(IdentityTest, NoRowsOrNoColumnsOnSeveralThreads) {
    for (unsigned threads : {1u, 3u}) {
        CDomeShape shape;
        Select(shape, 6, 2, 4);
        shape.m_Twist = 15.0;
        shape.m_Sides = 5;
        SmallGrid(shape, 20, 4, 0, 1);
        ExpectSameFile(shape, "norows", Describe(shape), threads);
        shape.m_Sides = 0;
        ExpectSameFile(shape, "nocolumns", Describe(shape), threads);
    }
}

// The defaults at grids the benchmark writes, on the writer's own choice of
// threads, as every user gets them.
TEST_F(IdentityTest, LargerGridsAsTheWriterChooses) {
    for (std::int32_t smooth : {0, 1}) {
        CDomeShape shape;
        SmallGrid(shape, 10, 1, 40, 1);  // 100 x 80 cells each way
        shape.m_Smooth = smooth;
        shape.m_Twist = smooth == 1 ? 10.0 : 0.0;
        ExpectSameFile(shape, "large", Describe(shape));
    }
}
