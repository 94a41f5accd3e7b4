// The ZIP writer alone, read back by real readers: Info-ZIP's unzip tests
// and extracts each entry, Python's zipfile checks every CRC and reads the
// entries back, with the ZIP64 records forced by a small threshold as well
// as without them. And the pipeline that deflates runs on several threads:
// the same runs in the same order whatever the number of threads, and a
// failure reaches the caller. lib3mf reads a package of ZIP64 records.
// At the real threshold, a byte below and at it, the records of archives
// whose contents are only reported, never written, are read field by
// field as a reader takes them.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "Model/COM/NMR_DLLInterfaces.h"
#include "tests/support/child_process.h"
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

    const ProcessResult tested = RunCommand("unzip -tq " + ShellQuoted(path) + " 2>&1");
    EXPECT_EQ(tested.status, 0) << tested.out;
    EXPECT_NE(tested.out.find("No errors detected"), std::string::npos) << tested.out;
    for (const Entry& entry : entries) {
        const ProcessResult piped = RunCommand("unzip -p " + ShellQuoted(path) + " " + ShellQuoted(entry.name));
        EXPECT_EQ(piped.status, 0) << entry.name;
        EXPECT_TRUE(piped.out == entry.content) << entry.name << ": unzip gives " << piped.out.size() << " bytes";
    }

    const std::filesystem::path script = folder / "read.py";
    WriteFile(script, kPythonReader);
    std::filesystem::create_directory(folder / "out");
    const ProcessResult read = RunCommand("python3 " + ShellQuoted(script) + " " + ShellQuoted(path) + " " +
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

// The package's bound over its parts is the framing's and the contents'.
TEST(ZipStream, ThePackageBoundHoldsTheArchiveOfItsParts) {
    for (std::uint64_t threshold : {std::uint64_t{300}, ZipStream::kZip64Threshold}) {
        const std::vector<Entry> entries = SeveralEntries();
        std::vector<ZipPart> parts;
        for (const Entry& entry : entries)
            parts.push_back({entry.name, DeflatedBound(entry.content.size(), entry.cuts.size() + 1)});
        EXPECT_LE(Archive(entries, threshold).size(), ZipPackageBound(parts)) << threshold;
    }
    const ZipPart huge[] = {{"a", UINT64_MAX - 10}, {"b", 100}};
    EXPECT_EQ(ZipPackageBound(huge), UINT64_MAX);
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

// --- ZIP64 at the real threshold ---

constexpr std::uint64_t kEdge = ZipStream::kZip64Threshold;
constexpr std::uint64_t kMarker32 = 0xFFFFFFFF;
constexpr std::uint64_t kMarker16 = 0xFFFF;

// What the stream puts out, kept record by record at its offset, while the
// entries' contents are only reported as written (WroteDirectly): entries
// and offsets of 4 GiB cost nothing.
class SparseArchive {
public:
    // An entry begun for `mostBytes` whose content is `rawBytes` deflated
    // to `deflatedBytes`, its final block included.
    void AddEntry(const std::string& name, std::uint64_t mostBytes, std::uint64_t rawBytes, std::uint64_t deflatedBytes,
                  std::uint32_t crc) {
        zip.Begin(name, mostBytes);
        Report(rawBytes, deflatedBytes, crc);
        zip.End();
    }
    void Report(std::uint64_t rawBytes, std::uint64_t deflatedBytes, std::uint32_t crc) {
        const DeflatedRun run{rawBytes, deflatedBytes - kFinalBlock.size(), crc};
        zip.WroteDirectly(run);
        m_size += run.deflatedBytes;
    }

    std::uint64_t size() const { return m_size; }
    // `count` little-endian bytes at `offset`, within one record.
    std::uint64_t Number(std::uint64_t offset, int count) const {
        const std::string_view bytes = Bytes(offset, static_cast<std::size_t>(count));
        std::uint64_t value = 0;
        for (int k = count - 1; k >= 0; --k) value = value << 8 | static_cast<unsigned char>(bytes[k]);
        return value;
    }
    std::string_view Bytes(std::uint64_t offset, std::size_t count) const {
        auto record = m_records.upper_bound(offset);
        if (record == m_records.begin()) throw std::runtime_error("nothing written at " + std::to_string(offset));
        --record;
        const std::uint64_t within = offset - record->first;
        if (within + count > record->second.size())
            throw std::runtime_error("no record holds " + std::to_string(count) + " bytes at " +
                                     std::to_string(offset));
        return std::string_view(record->second).substr(within, count);
    }

private:
    std::map<std::uint64_t, std::string> m_records;
    std::uint64_t m_size = 0;

public:
    ZipStream zip{[this](std::string_view bytes) {
        m_records.emplace(m_size, bytes);
        m_size += bytes.size();
    }};
};

// The records as a reader takes them: from the end record back to the
// directory, each entry's local header and data descriptor from there; a
// 32-bit marker stands for the value of a ZIP64 record or extra field,
// which must be there.
struct LocalRecord {
    std::uint16_t version;
    std::uint64_t sizes32[2];  // compressed, uncompressed
    bool zip64Extra;           // the descriptor's sizes are 64-bit ones
};
struct DescriptorRecord {
    std::uint32_t crc;
    std::uint64_t compressed, uncompressed;
    std::uint64_t bytes;  // the record's own length
};
struct CentralRecord {
    std::string name;
    std::uint16_t version;
    std::uint32_t crc;
    std::uint64_t compressed, uncompressed, headerOffset;
    std::size_t zip64Values;  // in its ZIP64 extra field
    LocalRecord local;
    DescriptorRecord descriptor;
};
struct ReadRecords {
    std::uint64_t endCount, endDirectorySize, endDirectoryOffset;  // the end record's own fields
    bool zip64End = false;
    std::uint64_t count, directorySize, directoryOffset;
    std::vector<CentralRecord> entries;
};

// The message is made only for a failure: the reader checks a great many.
void Expect(bool holds, std::string_view what, std::string_view where = {}) {
    if (!holds) throw std::runtime_error(std::string(where) + (where.empty() ? "" : ": ") + std::string(what));
}
void Expect(bool holds, std::string_view what, std::uint64_t at) {
    if (!holds) Expect(false, std::string(what) + " at " + std::to_string(at));
}

// The ZIP64 extra field (id 1) among the extra fields at `offset`.
struct ExtraField {
    bool found = false;
    std::uint64_t offset = 0, size = 0;
};
ExtraField FindZip64Extra(const SparseArchive& a, std::uint64_t offset, std::uint64_t length) {
    for (std::uint64_t at = offset; at < offset + length;) {
        const std::uint64_t id = a.Number(at, 2), size = a.Number(at + 2, 2);
        if (id == 1) return {true, at + 4, size};
        at += 4 + size;
    }
    return {};
}

LocalRecord ReadLocal(const SparseArchive& a, const CentralRecord& entry, std::uint64_t& contentOffset) {
    const std::uint64_t at = entry.headerOffset;
    Expect(a.Number(at, 4) == 0x04034b50, "no local header", at);
    Expect((a.Number(at + 6, 2) & 8) != 0, "no data descriptor announced", at);
    LocalRecord local{
        static_cast<std::uint16_t>(a.Number(at + 4, 2)), {a.Number(at + 18, 4), a.Number(at + 22, 4)}, false};
    const std::uint64_t nameBytes = a.Number(at + 26, 2), extraBytes = a.Number(at + 28, 2);
    Expect(a.Bytes(at + 30, nameBytes) == entry.name, "the local header names another entry", entry.name);
    local.zip64Extra = FindZip64Extra(a, at + 30 + nameBytes, extraBytes).found;
    contentOffset = at + 30 + nameBytes + extraBytes;
    return local;
}

DescriptorRecord ReadDescriptor(const SparseArchive& a, std::uint64_t at, bool wide) {
    Expect(a.Number(at, 4) == 0x08074b50, "no data descriptor", at);
    const int bytes = wide ? 8 : 4;
    return {static_cast<std::uint32_t>(a.Number(at + 4, 4)), a.Number(at + 8, bytes), a.Number(at + 8 + bytes, bytes),
            8 + 2 * static_cast<std::uint64_t>(bytes)};
}

CentralRecord ReadCentral(const SparseArchive& a, std::uint64_t& at) {
    Expect(a.Number(at, 4) == 0x02014b50, "no central record", at);
    CentralRecord entry;
    entry.version = static_cast<std::uint16_t>(a.Number(at + 6, 2));
    entry.crc = static_cast<std::uint32_t>(a.Number(at + 16, 4));
    entry.compressed = a.Number(at + 20, 4);
    entry.uncompressed = a.Number(at + 24, 4);
    const std::uint64_t nameBytes = a.Number(at + 28, 2), extraBytes = a.Number(at + 30, 2);
    const std::uint64_t commentBytes = a.Number(at + 32, 2);
    entry.headerOffset = a.Number(at + 42, 4);
    entry.name = std::string(a.Bytes(at + 46, nameBytes));
    // The marked fields' values follow one another in this order.
    const ExtraField extra = FindZip64Extra(a, at + 46 + nameBytes, extraBytes);
    std::uint64_t used = 0;
    for (std::uint64_t* field : {&entry.uncompressed, &entry.compressed, &entry.headerOffset}) {
        if (*field != kMarker32) continue;
        Expect(extra.found && used + 8 <= extra.size, "a marker without its ZIP64 value", entry.name);
        *field = a.Number(extra.offset + used, 8);
        used += 8;
    }
    Expect(used == extra.size, "ZIP64 values that no marker calls for", entry.name);
    entry.zip64Values = used / 8;
    at += 46 + nameBytes + extraBytes + commentBytes;
    return entry;
}

ReadRecords Read(const SparseArchive& a) {
    ReadRecords r;
    const std::uint64_t end = a.size() - 22;
    Expect(a.Number(end, 4) == 0x06054b50, "no end record");
    r.count = r.endCount = a.Number(end + 10, 2);
    r.directorySize = r.endDirectorySize = a.Number(end + 12, 4);
    r.directoryOffset = r.endDirectoryOffset = a.Number(end + 16, 4);
    std::uint64_t directoryEnd = end;
    if (end >= 20 && a.Number(end - 20, 4) == 0x07064b50) {
        const std::uint64_t zip64End = a.Number(end - 20 + 8, 8);
        Expect(a.Number(zip64End, 4) == 0x06064b50, "no ZIP64 end record where its locator points");
        r.zip64End = true;
        directoryEnd = zip64End;
        if (r.endCount == kMarker16) r.count = a.Number(zip64End + 32, 8);
        if (r.endDirectorySize == kMarker32) r.directorySize = a.Number(zip64End + 40, 8);
        if (r.endDirectoryOffset == kMarker32) r.directoryOffset = a.Number(zip64End + 48, 8);
    } else {
        Expect(r.endCount != kMarker16 && r.endDirectorySize != kMarker32 && r.endDirectoryOffset != kMarker32,
               "a marker in the end record without a ZIP64 end record");
    }
    std::uint64_t at = r.directoryOffset;
    for (std::uint64_t k = 0; k < r.count; ++k) r.entries.push_back(ReadCentral(a, at));
    Expect(at - r.directoryOffset == r.directorySize, "the directory's size is not its records'");
    Expect(at == directoryEnd, "the directory does not end where the end records begin");
    // Each entry's header, content and descriptor, then the next entry's.
    std::uint64_t next = 0;
    for (CentralRecord& entry : r.entries) {
        Expect(entry.headerOffset == next, "its header is not where the entry before ends", entry.name);
        std::uint64_t content = 0;
        entry.local = ReadLocal(a, entry, content);
        entry.descriptor = ReadDescriptor(a, content + entry.compressed, entry.local.zip64Extra);
        next = content + entry.compressed + entry.descriptor.bytes;
    }
    Expect(next == r.directoryOffset, "the directory does not follow the last entry");
    return r;
}

std::optional<ReadRecords> ReadOrFail(const SparseArchive& archive) {
    EXPECT_EQ(archive.size(), archive.zip.size());
    try {
        return Read(archive);
    } catch (const std::exception& error) {
        ADD_FAILURE() << error.what();
        return std::nullopt;
    }
}

// The entry's true sizes and CRC in every record, each size in 32 bits
// below the threshold and ZIP64 from it on.
void ExpectEntry(const CentralRecord& entry, std::uint64_t raw, std::uint64_t deflated, std::uint32_t crc,
                 bool zip64Sizes) {
    SCOPED_TRACE(entry.name);
    EXPECT_EQ(entry.uncompressed, raw);
    EXPECT_EQ(entry.compressed, deflated);
    EXPECT_EQ(entry.crc, crc);
    EXPECT_EQ(entry.local.zip64Extra, zip64Sizes);
    const std::uint64_t localSize = zip64Sizes ? kMarker32 : 0;  // the sizes follow in the descriptor
    EXPECT_EQ(entry.local.sizes32[0], localSize);
    EXPECT_EQ(entry.local.sizes32[1], localSize);
    EXPECT_EQ(entry.descriptor.crc, crc);
    EXPECT_EQ(entry.descriptor.compressed, deflated);
    EXPECT_EQ(entry.descriptor.uncompressed, raw);
    EXPECT_EQ(entry.descriptor.bytes, zip64Sizes ? 24u : 16u);
}

// An entry begun for one byte less than the threshold has 32-bit sizes
// everywhere; one begun for the threshold has ZIP64 ones everywhere, the
// descriptor's compressed size first.
TEST(Zip64Edge, EntrySizesFromTheThresholdOn) {
    for (const std::uint64_t most : {kEdge - 1, kEdge}) {
        SCOPED_TRACE(most);
        SparseArchive archive;
        archive.AddEntry("big", most, most, most - 9, 0x89abcdef);
        archive.zip.Finish();
        const std::optional<ReadRecords> read = ReadOrFail(archive);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->entries.size(), 1u);
        const bool zip64 = most >= kEdge;
        const CentralRecord& entry = read->entries[0];
        ExpectEntry(entry, most, most - 9, 0x89abcdef, zip64);
        EXPECT_EQ(entry.zip64Values, zip64 ? 2u : 0u);
        EXPECT_EQ(entry.version, zip64 ? 45 : 20);
        EXPECT_EQ(entry.local.version, zip64 ? 45 : 20);
        EXPECT_EQ(entry.headerOffset, 0u);
    }
}

// Content that reaches the threshold in an entry begun for less cannot be
// told in 32 bits: refused, raw or deflated; one byte less is written.
TEST(Zip64Edge, AnEntryBegunForLessThatReachesTheThresholdIsRefused) {
    struct Case {
        std::uint64_t raw, deflated;
        bool refused;
    };
    for (const Case& c : {Case{kEdge, 100, true}, Case{100, kEdge, true}, Case{kEdge - 1, kEdge - 1, false}}) {
        SCOPED_TRACE(std::to_string(c.raw) + " " + std::to_string(c.deflated));
        SparseArchive archive;
        archive.zip.Begin("grown", 1000);
        archive.Report(c.raw, c.deflated, 1);
        if (c.refused) {
            EXPECT_THROW(archive.zip.End(), std::logic_error);
            continue;
        }
        archive.zip.End();
        archive.zip.Finish();
        const std::optional<ReadRecords> read = ReadOrFail(archive);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->entries.size(), 1u);
        ExpectEntry(read->entries[0], c.raw, c.deflated, 1, false);
    }
}

// A local header at the threshold is found through the central record's
// ZIP64 offset; one a byte before it, through the 32-bit one.
TEST(Zip64Edge, HeaderOffsetsFromTheThresholdOn) {
    for (const std::uint64_t offset : {kEdge - 1, kEdge}) {
        SCOPED_TRACE(offset);
        SparseArchive archive;
        // Header (30 + 5 + a ZIP64 extra of 20) and descriptor (24) around
        // the content.
        const std::uint64_t firstContent = offset - (30 + 5 + 20) - 24;
        archive.AddEntry("first", kEdge, firstContent + 77, firstContent, 7);
        ASSERT_EQ(archive.size(), offset);
        archive.AddEntry("later", 1000, 500, 300, 8);
        archive.zip.Finish();
        const std::optional<ReadRecords> read = ReadOrFail(archive);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->entries.size(), 2u);
        ExpectEntry(read->entries[0], firstContent + 77, firstContent, 7, true);
        const CentralRecord& later = read->entries[1];
        ExpectEntry(later, 500, 300, 8, false);
        EXPECT_EQ(later.headerOffset, offset);
        EXPECT_EQ(later.zip64Values, offset >= kEdge ? 1u : 0u);
        EXPECT_EQ(later.version, offset >= kEdge ? 45 : 20);
    }
}

// The directory at the threshold: its offset in the ZIP64 end record; a
// byte before it, in the end record alone.
TEST(Zip64Edge, DirectoryOffsetFromTheThresholdOn) {
    for (const std::uint64_t offset : {kEdge - 1, kEdge}) {
        SCOPED_TRACE(offset);
        SparseArchive archive;
        const std::uint64_t content = offset - (30 + 4) - 16;
        archive.AddEntry("only", content, content, content, 9);
        ASSERT_EQ(archive.size(), offset);
        archive.zip.Finish();
        const std::optional<ReadRecords> read = ReadOrFail(archive);
        ASSERT_TRUE(read);
        ASSERT_EQ(read->entries.size(), 1u);
        ExpectEntry(read->entries[0], content, content, 9, false);
        EXPECT_EQ(read->directoryOffset, offset);
        EXPECT_EQ(read->zip64End, offset >= kEdge);
        EXPECT_EQ(read->endDirectoryOffset, offset >= kEdge ? kMarker32 : offset);
        EXPECT_EQ(read->endDirectorySize, read->directorySize);
        EXPECT_EQ(read->endCount, 1u);
    }
}

// 65535 entries cannot be counted in the end record's 16 bits, where that
// number is the marker: the ZIP64 end record counts them; 65534 need none.
TEST(Zip64Edge, EntryCountFromTheThresholdOn) {
    for (const std::uint64_t count : {kMarker16 - 1, kMarker16}) {
        SCOPED_TRACE(count);
        SparseArchive archive;
        for (std::uint64_t k = 0; k < count; ++k)
            archive.AddEntry(std::to_string(k), 10, 4, 6, static_cast<std::uint32_t>(k));
        archive.zip.Finish();
        const std::optional<ReadRecords> read = ReadOrFail(archive);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->count, count);
        ASSERT_EQ(read->entries.size(), count);
        EXPECT_EQ(read->zip64End, count >= kMarker16);
        EXPECT_EQ(read->endCount, count);  // the marker itself from 65535 on
        EXPECT_EQ(read->entries.back().name, std::to_string(count - 1));
        ExpectEntry(read->entries.back(), 4, 6, static_cast<std::uint32_t>(count - 1), false);
    }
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
