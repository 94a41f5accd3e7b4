// The room a dome's file may take, estimated before it is written: never
// below what the writer then writes, in every format and on every kind of
// grid, and not so far above that a disk with room enough is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "formats/dome_writer.h"
#include "formats/size_bound.h"
#include "geometry/catalogue.h"
#include "tests/support/include_test_support.h"

using namespace cupolith;

namespace {

// Every format of the table, so that each new one is held to its bound.
std::vector<FaceFormat> EveryFormat() {
    std::vector<FaceFormat> formats;
    for (const FaceFormatEntry& entry : FaceFormats()) formats.push_back(entry.format);
    return formats;
}

struct BoundCase {
    const char* what;
    std::function<void(CDomeShape&)> set;
};

void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.what; }

const std::vector<BoundCase>& Cases() {
    static const std::vector<BoundCase> cases = {
        {"default", [](CDomeShape&) {}},
        {"smooth", [](CDomeShape& s) { s.m_Smooth = 1; }},
        {"faces only", [](CDomeShape& s) { s.m_Wire = 0; }},
        {"a foot under the faces",
         [](CDomeShape& s) {
             s.m_Wire = 0;
             s.m_Foot = 1;
         }},
        {"a foot, twisted, with the wire",
         [](CDomeShape& s) {
             SetGrid(s, 12, 7, 3, 9, 2);
             s.m_Twist = 45;
             s.m_Foot = 1;
         }},
        {"wire only with diagonals",
         [](CDomeShape& s) {
             s.m_Face = 0;
             s.m_MainDiagonal = 1.0;
             s.m_SecondaryDiagonal = 1.0;
         }},
        {"many sides, twisted",
         [](CDomeShape& s) {
             SetGrid(s, 12, 7, 3, 9, 2);
             s.m_Twist = 45;
             s.m_Smooth = 1;
         }},
        {"wire without rows",
         [](CDomeShape& s) {
             SetGrid(s, 5, 4, 4, 0, 0);
             s.m_Face = 0;
         }},
        {"large coordinates",
         [](CDomeShape& s) {
             s.m_Height = 123456.0;
             s.m_Smooth = 1;
         }},
        {"a singular value",
         [](CDomeShape& s) {
             s.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Napperon");
             s.m_Parameter = -1;
             s.m_Sides = 3;
         }},
    };
    return cases;
}

class SizeBoundTest : public ::testing::TestWithParam<BoundCase> {};

TEST_P(SizeBoundTest, IsNeverBelowTheFileWrittenNorFarAbove) {
    for (FaceFormat format : EveryFormat()) {
        SCOPED_TRACE(std::string(FaceFormatName(format)));
        CDomeShape shape;
        GetParam().set(shape);
        shape.SelectFunctions();
        const std::uint64_t bound = DiskSpaceBound(shape, "A name", format);
        TempFolder folder;
        WriteOptions options;
        options.folder = folder.path();
        const WriteReport report = WriteDome(shape, "A name", options, format);
        ASSERT_TRUE(report.written);
        const std::uint64_t size = std::filesystem::file_size(report.path);
        EXPECT_GE(bound, size);
        // Elements left out are in the bound, not in the file.
        // A 3MF is a compressed package, up to tens of times smaller than
        // the model it holds, which the bound counts whole: only the floor
        // is checked for it.
        if (report.leftOut == 0 && format != FaceFormat::ThreeMf) {
            EXPECT_LE(bound, 8 * size + 256 * 1024) << size;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Domes, SizeBoundTest, ::testing::ValuesIn(Cases()), [](const auto& info) {
    std::string name = info.param.what;
    for (char& c : name)
        if (c == ' ' || c == ',') c = '_';
    return name;
});

TEST(SizeBound, NothingToWriteTakesNoRoom) {
    CDomeShape shape;
    shape.m_Face = 0;
    shape.m_Wire = 0;
    for (FaceFormat format : EveryFormat()) EXPECT_EQ(DiskSpaceBound(shape, "", format), 0u);
}

TEST(SizeBound, TheLargestGridsSaturateInsteadOfWrapping) {
    CDomeShape shape;
    shape.m_Wire = 0;
    shape.m_Sides = 150;
    shape.m_Meridian = 28'000'000;  // 4.2e9 columns, just within 32 bits
    shape.m_Parallel = 4'000'000'000u;
    for (FaceFormat format : EveryFormat()) EXPECT_EQ(DiskSpaceBound(shape, "", format), UINT64_MAX);
}

TEST(SizeBound, APictureHoldsItsPixelsUncompressed) {
    EXPECT_GE(PngBound(640, 480), 640u * 480u * 8u);
    EXPECT_LT(PngBound(8, 8), 8192u);
}

}  // namespace
