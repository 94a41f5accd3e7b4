// Every format written into memory holds the bytes its file holds, on any
// number of threads, with the same report: the memory sink is the file
// without the disk, and no file is made for it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "formats/dome_writer.h"
#include "formats/face_format.h"
#include "io/memory_sink.h"
#include "tests/support/include_test_support.h"

using namespace cupolith;

namespace {

// Writes each dome to a file on one thread, then into a MemorySink on several thread counts, and
// compares the bytes and the reports. The tests take the format as their parameter, so they run
// once for each entry of kFormats. A dome is a label for the failure trace and a function that
// changes a default shape in place.
struct Dome {
    const char* what;
    std::function<void(CDomeShape&)> set;
};

const std::vector<Dome>& Domes() {
    static const std::vector<Dome> domes = {
        {"the default dome", [](CDomeShape&) {}},
        // Megabytes in every format: the 3MF's triangles wait in scratch
        // memory and come down a megabyte at a time.
        {"smooth faces, diagonals, a finer grid",
         [](CDomeShape& s) {
             SetGrid(s, 5, 10, 1, 40, 1);
             s.m_Smooth = 1;
             s.m_MainDiagonal = 1;
         }},
    };
    return domes;
}

// A format missing from this list is not tested here.
constexpr FaceFormat kFormats[] = {FaceFormat::Union, FaceFormat::Mesh2, FaceFormat::Obj,
                                   FaceFormat::Gltf,  FaceFormat::Stl,   FaceFormat::ThreeMf};

class MemorySinkFormats : public ::testing::TestWithParam<FaceFormat> {};

TEST_P(MemorySinkFormats, HoldTheFilesBytesOnEveryThreadCount) {
    for (const Dome& dome : Domes()) {
        SCOPED_TRACE(dome.what);
        CDomeShape shape;
        dome.set(shape);
        shape.SelectFunctions();
        TempFolder folder;
        WriteOptions toFile;
        toFile.folder = folder.path();
        toFile.threads = 1;
        const PrintReport file = WriteDome(shape, "Dome", toFile, GetParam());
        ASSERT_TRUE(file.written);
        const std::string bytes = ReadFile(file.path);
        for (unsigned threads : {1u, 3u, 0u}) {
            SCOPED_TRACE("threads " + std::to_string(threads));
            MemorySink memory;
            // The folder stays set in the copy, so the sink has to win over it: the path must come
            // back empty, and the folder, checked after the loop, must hold the reference file
            // alone.
            WriteOptions toMemory = toFile;
            toMemory.threads = threads;
            toMemory.sink = &memory;
            const PrintReport report = WriteDome(shape, "Dome", toMemory, GetParam());
            // EXPECT_TRUE rather than EXPECT_EQ, which would print the contents, megabytes of
            // them, on a mismatch.
            EXPECT_TRUE(memory.bytes() == bytes) << memory.bytes().size() << " bytes, not " << bytes.size();
            EXPECT_TRUE(report.written);
            EXPECT_TRUE(report.path.empty()) << report.path;
            EXPECT_EQ(report.elements, file.elements);
            EXPECT_EQ(report.leftOut, file.leftOut);
            EXPECT_EQ(report.innerFaces, file.innerFaces);
            EXPECT_EQ(report.folded, file.folded);
        }
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{file.path.filename().string()});
    }
}

TEST_P(MemorySinkFormats, ADomeWithNothingOnWritesNothing) {
    CDomeShape shape;
    shape.m_Face = 0;
    shape.m_Wire = 0;
    MemorySink memory;
    WriteOptions options;
    options.sink = &memory;
    EXPECT_FALSE(WriteDome(shape, "Dome", options, GetParam()).written);
    EXPECT_TRUE(memory.bytes().empty());
}

// GoogleTest puts the format's name at the end of the test's name, so it must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Formats, MemorySinkFormats, ::testing::ValuesIn(kFormats),
                         [](const auto& info) { return std::string(FaceFormatName(info.param)); });

}  // namespace
