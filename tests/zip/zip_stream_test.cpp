// The ZIP writer alone, read back by real readers: Info-ZIP's unzip tests
// and extracts each entry, Python's zipfile checks every CRC and reads the
// entries back, with the ZIP64 records forced by a small threshold as well
// as without them. And the pipeline that deflates runs on several threads:
// the same runs in the same order whatever the number of threads, and a
// failure reaches the caller. lib3mf reads a package of ZIP64 records.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Model/COM/NMR_DLLInterfaces.h"
#include "tests/support/command_run.h"
#include "tests/support/inflate.h"
#include "tests/support/temp_folder.h"
#include "zip/zip_runs.h"
#include "zip/zip_stream.h"

using namespace cupolith;

namespace {

// An entry and where its content is cut into runs deflated apart; `direct`
// runs go into the output by the caller, as a scratch copy does.
struct Entry {
    std::string name;
    std::string content;
    std::vector<std::size_t> cuts;
    bool direct = false;
    bool declaredLarge = true;  // Begin is told the entry's bound
};

std::string Text(std::size_t bytes) {
    std::string text;
    for (std::size_t k = 0; text.size() < bytes; ++k)
        text += "<vertex x=\"" + std::to_string(k * 7 % 1000) + ".5\" y=\"-" + std::to_string(k % 97) + "\"/>\n";
    text.resize(bytes);
    return text;
}

std::string Random(std::size_t bytes) {
    std::mt19937 random(12345);
    std::string data(bytes, '\0');
    for (char& c : data) c = static_cast<char>(random() & 0xFF);
    return data;
}

std::vector<std::string> Pieces(const Entry& entry) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t cut : entry.cuts) {
        pieces.push_back(entry.content.substr(start, cut - start));
        start = cut;
    }
    pieces.push_back(entry.content.substr(start));
    return pieces;
}

std::string Archive(const std::vector<Entry>& entries, std::uint64_t threshold = ZipStream::kZip64Threshold) {
    std::string archive;
    ZipStream zip([&archive](std::string_view bytes) { archive.append(bytes); }, threshold);
    RunDeflater deflater(1);
    for (const Entry& entry : entries) {
        const std::vector<std::string> pieces = Pieces(entry);
        zip.Begin(entry.name, entry.declaredLarge ? DeflatedBound(entry.content.size(), pieces.size()) : 0);
        for (const std::string& piece : pieces) {
            std::string deflated;
            const DeflatedRun run = deflater.Deflate(piece, deflated);
            EXPECT_LE(run.deflatedBytes, DeflatedBound(piece.size(), 1));
            if (entry.direct) {
                archive += deflated;
                zip.WroteDirectly(run);
            } else {
                zip.Write(deflated, run);
            }
        }
        zip.End();
    }
    zip.Finish();
    EXPECT_EQ(zip.size(), archive.size());
    return archive;
}

// Python's zipfile: every CRC checked, then every entry's size and bytes,
// each into a file of the output folder named by its place.
constexpr const char* kPythonReader = R"(
import os, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as z:
    print("bad", z.testzip())
    for place, info in enumerate(z.infolist()):
        data = z.read(info)
        with open(os.path.join(sys.argv[2], str(place)), "wb") as out:
            out.write(data)
        print(info.filename, info.file_size)
)";

// Both readers agree with what was written, entry by entry.
void ExpectReadBack(const std::vector<Entry>& entries, const std::string& archive) {
    TempFolder folder;
    const std::filesystem::path path = folder / "test.zip";
    WriteFile(path, archive);

    const CommandResult tested = RunCommand("unzip -tq " + ShellQuoted(path) + " 2>&1");
    EXPECT_EQ(tested.status, 0) << tested.out;
    EXPECT_NE(tested.out.find("No errors detected"), std::string::npos) << tested.out;
    for (const Entry& entry : entries) {
        const CommandResult piped = RunCommand("unzip -p " + ShellQuoted(path) + " " + ShellQuoted(entry.name));
        EXPECT_EQ(piped.status, 0) << entry.name;
        EXPECT_TRUE(piped.out == entry.content) << entry.name << ": unzip gives " << piped.out.size() << " bytes";
    }

    const std::filesystem::path script = folder / "read.py";
    WriteFile(script, kPythonReader);
    std::filesystem::create_directory(folder / "out");
    const CommandResult read = RunCommand("python3 " + ShellQuoted(script) + " " + ShellQuoted(path) + " " +
                                          ShellQuoted(folder / "out") + " 2>&1");
    ASSERT_EQ(read.status, 0) << read.out;
    std::string expected = "bad None\n";
    for (const Entry& entry : entries) expected += entry.name + " " + std::to_string(entry.content.size()) + "\n";
    EXPECT_EQ(read.out, expected);
    for (std::size_t k = 0; k < entries.size(); ++k)
        EXPECT_TRUE(ReadFile(folder / "out" / std::to_string(k)) == entries[k].content) << entries[k].name;
}

bool HasZip64End(const std::string& archive) { return archive.find(std::string("PK\x06\x06", 4)) != std::string::npos; }

// Several entries: text, an empty one, incompressible bytes (more than a
// deflate block of 64 kB), many runs, a run written directly.
std::vector<Entry> SeveralEntries() {
    const std::string text = Text(300'000);
    return {
        {"first.txt", "Hello, ZIP\n", {}},
        {"empty", "", {}},
        {"random.bin", Random(200'000), {65'535, 65'536, 131'072}},
        {"folder/text.xml", text, {1, 2, 100'000, 299'999}},
        {"scratch.xml", text, {150'000}, true},
        {"bytes", Text(50), {0, 10, 11, 12, 13, 30, 50}},
    };
}

// Runs deflated apart, on one deflater or several, join into one stream
// once the final block follows, at each level; each keeps its bound,
// random bytes included; the CRCs join.
TEST(RunDeflater, RunsJoinIntoOneStreamAtEachLevel) {
    const std::vector<std::string> runs = {Text(180'000),   "",          Random(70'000), "x", Text(3),
                                           Random(200'000), Text(65'536)};
    for (int level = 1; level <= 3; ++level) {
        SCOPED_TRACE(level);
        RunDeflater first(level), second(level);
        std::string stream, raw;
        DeflatedRun joined;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            std::string deflated;
            const DeflatedRun run = (k % 2 ? second : first).Deflate(runs[k], deflated);
            EXPECT_EQ(run.rawBytes, runs[k].size());
            EXPECT_EQ(run.deflatedBytes, deflated.size());
            EXPECT_LE(run.deflatedBytes, DeflatedBound(runs[k].size(), 1));
            stream += deflated;
            raw += runs[k];
            joined.Append(run);
        }
        stream += kFinalBlock;
        EXPECT_TRUE(Inflated(stream) == raw);
        EXPECT_EQ(joined.crc, Crc32(raw));
    }
    EXPECT_THROW(RunDeflater(0), std::logic_error);
    EXPECT_THROW(RunDeflater(4), std::logic_error);
}

// The padding before a run that must start on a block of the file: from
// any offset to the next multiple it can reach, inflating to nothing
// between two runs of one stream.
TEST(EmptyBlocks, PadAnOffsetToABlockAndInflateToNothing) {
    constexpr std::uint64_t kBlock = 4096;
    RunDeflater deflater(1);
    std::string before, after;
    const DeflatedRun first = deflater.Deflate(Text(5000), before);
    deflater.Deflate(Text(3000), after);
    const std::string both = Text(5000) + Text(3000);
    // Every offset within a block, and some far into a large file.
    std::vector<std::uint64_t> offsets;
    for (std::uint64_t offset = 0; offset < kBlock; ++offset) offsets.push_back(offset);
    for (std::uint64_t far = 0; far < 8; ++far) offsets.push_back((std::uint64_t{1} << 32) + far);
    for (const std::uint64_t offset : offsets) {
        const std::uint64_t bytes = EmptyBlocksToAlign(offset, kBlock);
        ASSERT_EQ((offset + bytes) % kBlock, 0u) << offset;
        ASSERT_LT(bytes, 3 * kBlock) << offset;
        const std::string padding = EmptyBlocks(bytes);
        ASSERT_EQ(padding.size(), bytes) << offset;
        // Some offsets inflated are enough: the blocks' pattern repeats.
        if (offset % 61 == 0 || bytes < 32) {
            ASSERT_TRUE(Inflated(before + padding + after + std::string(kFinalBlock)) == both) << offset;
        }
    }
    EXPECT_EQ(first.rawBytes, 5000u);
    // Lengths no empty blocks make, and alignments they cannot always reach.
    for (const std::uint64_t bytes : {1, 2, 3, 4, 8, 13}) EXPECT_THROW(EmptyBlocks(bytes), std::logic_error) << bytes;
    EXPECT_THROW(EmptyBlocksToAlign(0, 4095), std::logic_error);
}

TEST(ZipStream, SeveralEntriesReadBackByUnzipAndPython) {
    const std::vector<Entry> entries = SeveralEntries();
    const std::string archive = Archive(entries);
    EXPECT_FALSE(HasZip64End(archive));
    ExpectReadBack(entries, archive);
    // Fixed timestamps: the same entries, the same bytes.
    EXPECT_TRUE(Archive(entries) == archive);
}

// Wherever a run ends, the runs make the one stream of the entry.
TEST(ZipStream, ARunBoundaryMayFallAnywhere) {
    const std::string content = Text(3000);
    std::vector<Entry> entries;
    for (std::size_t cut : {0, 1, 2, 17, 1024, 1499, 2998, 2999, 3000})
        entries.push_back({"cut-" + std::to_string(cut), content, {cut}});
    std::vector<std::size_t> everyByte;
    for (std::size_t k = 1; k < 200; ++k) everyByte.push_back(k);
    entries.push_back({"bytes-one-by-one", content.substr(0, 200), everyByte});
    ExpectReadBack(entries, Archive(entries));
}

// A threshold of a few hundred bytes puts every kind of ZIP64 record in a
// small archive: sizes of the entries told they may reach it, offsets of
// the later local headers, the directory's size and offset.
TEST(ZipStream, Zip64RecordsForcedByASmallThreshold) {
    std::vector<Entry> entries = SeveralEntries();
    entries.push_back({"small-late.txt", "late and small", {}, false, false});
    const std::string archive = Archive(entries, 300);
    EXPECT_TRUE(HasZip64End(archive));
    ExpectReadBack(entries, archive);
}

// Only the first entry lies below the threshold, and only its offset and
// the directory's pass it.
TEST(ZipStream, Zip64OffsetsAloneForEntriesBelowTheThreshold) {
    const std::vector<Entry> entries = {{"a.bin", Random(580), {}, false, false},
                                        {"b.bin", Random(300), {200}, false, false}};
    const std::string archive = Archive(entries, 600);
    EXPECT_TRUE(HasZip64End(archive));
    ExpectReadBack(entries, archive);
}

TEST(ZipStream, AnEntryLargerThanItWasBegunForIsRefused) {
    std::string archive;
    ZipStream zip([&archive](std::string_view bytes) { archive.append(bytes); }, 100);
    RunDeflater deflater(1);
    zip.Begin("grown", 10);
    std::string deflated;
    const std::string random = Random(500);
    zip.Write(deflated, deflater.Deflate(random, deflated));
    EXPECT_THROW(zip.End(), std::logic_error);
}

TEST(ZipStream, TheFramingBoundHoldsTheArchive) {
    for (std::uint64_t threshold : {std::uint64_t{300}, ZipStream::kZip64Threshold}) {
        const std::vector<Entry> entries = SeveralEntries();
        std::uint64_t bound = 0, names = 0;
        for (const Entry& entry : entries) {
            bound += DeflatedBound(entry.content.size(), entry.cuts.size() + 1);
            names += entry.name.size();
        }
        bound += ZipFramingBound(entries.size(), names);
        EXPECT_LE(Archive(entries, threshold).size(), bound) << threshold;
    }
}

TEST(ZipStream, DeflatedBoundSaturates) {
    EXPECT_EQ(DeflatedBound(UINT64_MAX - 10, 1), UINT64_MAX);
    EXPECT_EQ(DeflatedBound(10, UINT64_MAX), UINT64_MAX);
    EXPECT_EQ(ZipFramingBound(UINT64_MAX, 1), UINT64_MAX);
}

// lib3mf's reader (libzip underneath) takes a package whose every record
// is a ZIP64 one: a tetrahedron, its model in runs, one written directly.
TEST(ZipStream, Lib3mfReadsAPackageOfZip64Records) {
    const std::string model =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<model unit=\"millimeter\" xml:lang=\"en-US\" "
        "xmlns=\"http://schemas.microsoft.com/3dmanufacturing/core/2015/02\">\n"
        "<resources>\n<object id=\"1\" name=\"T\" type=\"model\">\n<mesh>\n<vertices>\n"
        "<vertex x=\"0\" y=\"0\" z=\"0\"/>\n<vertex x=\"1\" y=\"0\" z=\"0\"/>\n"
        "<vertex x=\"0\" y=\"1\" z=\"0\"/>\n<vertex x=\"0\" y=\"0\" z=\"1\"/>\n"
        "</vertices>\n<triangles>\n"
        "<triangle v1=\"0\" v2=\"2\" v3=\"1\"/>\n<triangle v1=\"0\" v2=\"1\" v3=\"3\"/>\n"
        "<triangle v1=\"0\" v2=\"3\" v3=\"2\"/>\n<triangle v1=\"1\" v2=\"2\" v3=\"3\"/>\n"
        "</triangles>\n</mesh>\n</object>\n</resources>\n<build>\n<item objectid=\"1\"/>\n</build>\n</model>\n";
    const std::vector<Entry> entries = {
        {"[Content_Types].xml",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
         "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
         "<Default Extension=\"model\" ContentType=\"application/vnd.ms-package.3dmanufacturing-3dmodel+xml\"/>"
         "</Types>\n",
         {}},
        {"_rels/.rels",
         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
         "<Relationship Target=\"/3D/3dmodel.model\" Id=\"rel0\" "
         "Type=\"http://schemas.microsoft.com/3dmanufacturing/2013/01/3dmodel\"/></Relationships>\n",
         {}},
        {"3D/3dmodel.model", model, {100, 400, 401}, true},
    };
    const std::string archive = Archive(entries, 100);
    ASSERT_TRUE(HasZip64End(archive));
    TempFolder folder;
    WriteFile(folder / "zip64.3mf", archive);

    using namespace NMR;
    PLib3MFModel* package = nullptr;
    ASSERT_EQ(lib3mf_createmodel(&package), LIB3MF_OK);
    PLib3MFModelReader* reader = nullptr;
    ASSERT_EQ(lib3mf_model_queryreader(package, "3mf", &reader), LIB3MF_OK);
    EXPECT_EQ(lib3mf_reader_readfromfileutf8(reader, (folder / "zip64.3mf").c_str()), LIB3MF_OK);
    PLib3MFModelResourceIterator* meshes = nullptr;
    lib3mf_model_getmeshobjects(package, &meshes);
    BOOL more = false;
    DWORD vertices = 0, triangles = 0;
    ASSERT_EQ(lib3mf_resourceiterator_movenext(meshes, &more), LIB3MF_OK);
    ASSERT_TRUE(more);
    PLib3MFModelResource* mesh = nullptr;
    lib3mf_resourceiterator_getcurrent(meshes, &mesh);
    lib3mf_meshobject_getvertexcount(mesh, &vertices);
    lib3mf_meshobject_gettrianglecount(mesh, &triangles);
    EXPECT_EQ(vertices, 4u);
    EXPECT_EQ(triangles, 4u);
    lib3mf_release(mesh);
    lib3mf_release(meshes);
    lib3mf_release(reader);
    lib3mf_release(package);
}

// --- the pipeline ---

struct Delivered {
    int lane;
    std::string deflated;
    DeflatedRun run;
    bool operator==(const Delivered& o) const {
        return lane == o.lane && deflated == o.deflated && run.rawBytes == o.run.rawBytes &&
               run.deflatedBytes == o.run.deflatedBytes && run.crc == o.run.crc;
    }
};

std::vector<Delivered> RunAll(unsigned threads, int runs) {
    std::vector<Delivered> delivered;
    RunPipeline pipeline(threads, 1, [&](int lane, std::string_view deflated, const DeflatedRun& run) {
        delivered.push_back({lane, std::string(deflated), run});
    });
    for (int k = 0; k < runs; ++k)
        pipeline.Queue(k % 3 == 0 ? 1 : 0, [k](RunText& run) { run.text = Text(static_cast<std::size_t>(k) * 997); });
    pipeline.Drain();
    return delivered;
}

TEST(RunPipeline, TheSameRunsInTheSameOrderWhateverTheThreads) {
    const std::vector<Delivered> alone = RunAll(1, 40);
    ASSERT_EQ(alone.size(), 40u);
    for (unsigned threads : {2u, 3u, 6u, 0u}) EXPECT_TRUE(RunAll(threads, 40) == alone) << threads;
}

// A failure to make a run, or to deliver one, reaches the caller; no run
// after it is delivered.
TEST(RunPipeline, AFailureReachesTheCaller) {
    for (unsigned threads : {1u, 2u, 5u}) {
        for (bool inDeliver : {false, true}) {
            SCOPED_TRACE(std::to_string(threads) + (inDeliver ? " deliver" : " make"));
            int lastDelivered = -1;
            const auto attempt = [&] {
                RunPipeline pipeline(threads, 1, [&](int lane, std::string_view, const DeflatedRun&) {
                    if (inDeliver && lane == 7) throw std::runtime_error("disk full");
                    lastDelivered = lane;
                });
                for (int k = 0; k < 100; ++k)
                    pipeline.Queue(k, [k, inDeliver](RunText& run) {
                        if (!inDeliver && k == 7) throw std::runtime_error("disk full");
                        run.text = Text(1000);
                    });
                pipeline.Drain();
            };
            EXPECT_THROW(attempt(), std::runtime_error);
            EXPECT_EQ(lastDelivered, 6);
        }
    }
}

}  // namespace
