// The 3MF's triangles written ahead of their place and moved down after
// the vertices: by a collapse, by a copy, or from scratch room where files
// have no holes, into a file (through unnamed temporary files and through
// the named ones of a file system without O_TMPFILE) or into memory; the
// same bytes every way, and nothing left beside the file.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "formats/threemf_spool.h"
#include "io/atomic_file.h"
#include "io/file_error.h"
#include "io/io_seams.h"
#include "io/memory_sink.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

constexpr std::string_view kOld = "old bytes\n";

// `head` bytes, then `ahead` bytes written ahead at `offset` and moved down
// after them, then `tail`, into `sink`.
void WriteWithAhead(ByteSink& sink, const std::string& head, std::uint64_t offset, const std::string& ahead,
                    const std::string& tail, const std::function<void()>& between = {}) {
    ThreeMfSpool spool(sink);
    spool.Write(head);
    // In pieces, as the 3MF's runs come, while the head is still buffered.
    for (std::size_t at = 0; at < ahead.size(); at += 100'000)
        spool.WriteAhead(offset + at, std::string_view(ahead).substr(at, 100'000));
    spool.TakeAhead(between);
    EXPECT_EQ(spool.written(), head.size() + ahead.size());
    spool.Write(tail);
}

// The same into a file at `target`: what it then holds.
std::string WriteFileWithAhead(const std::filesystem::path& target, const std::string& head, std::uint64_t offset,
                               const std::string& ahead, const std::string& tail,
                               const std::function<void()>& between = {}) {
    AtomicFile file(target);
    WriteWithAhead(file, head, offset, ahead, tail, between);
    file.Commit();
    return ReadFile(target);
}

std::string Pattern(std::size_t bytes, char first) {
    std::string text(bytes, ' ');
    for (std::size_t k = 0; k < bytes; ++k) text[k] = static_cast<char>(first + k % 23);
    return text;
}

// Both ways of making the temporary file.
class ThreeMfSpoolTest : public ::testing::TestWithParam<bool> {
protected:
    // The seams of the test's way, holes or not.
    IoSeams Seams(bool holes) const {
        IoSeams seams;
        seams.noUnnamedFiles = GetParam();
        seams.noHoles = !holes;
        return seams;
    }
    TempFolder folder;
};

// Moved down by a collapse (the head ends on a block) or by a copy (it does
// not), on the test's own file system and on a tmpfs, which cannot
// collapse, and copied from a scratch file where files have no holes, or
// from scratch memory: the same bytes, and nothing past them.
TEST_P(ThreeMfSpoolTest, AStretchWrittenAheadFollowsWhatCameBefore) {
    const std::uint64_t block = kAheadAlignment;
    std::vector<const TempFolder*> folders = {&folder};
    std::optional<TempFolder> shared;
    if (std::filesystem::is_directory("/dev/shm")) {
        shared.emplace("/dev/shm");
        folders.push_back(&*shared);
    }
    for (const std::size_t head : {std::size_t{3} * block, std::size_t{5000}, std::size_t{0} + block})
        for (const std::size_t ahead : {std::size_t{0}, std::size_t{3'000'001}})
            for (const std::size_t tail : {std::size_t{0}, std::size_t{777}}) {
                const std::string h = Pattern(head, 'a'), a = Pattern(ahead, 'A'), t = Pattern(tail, '0');
                const std::string trace = "head " + std::to_string(head) + ", ahead " + std::to_string(ahead) +
                                          ", tail " + std::to_string(tail);
                for (const bool holes : {true, false})
                    for (const TempFolder* where : folders) {
                        SCOPED_TRACE(where->path().string() + (holes ? ", holes, " : ", no holes, ") + trace);
                        const ScopedIoSeams seams(Seams(holes));
                        const std::string written = WriteFileWithAhead(*where / "Dome.INC", h, 64 * block, a, t);
                        EXPECT_TRUE(written == h + a + t) << written.size() << " bytes";
                        EXPECT_EQ(where->Entries(), std::vector<std::string>{"Dome.INC"});
                    }
                SCOPED_TRACE("memory, " + trace);
                MemorySink memory;
                WriteWithAhead(memory, h, 64 * block, a, t);
                EXPECT_TRUE(memory.bytes() == h + a + t) << memory.bytes().size() << " bytes";
            }
}

TEST_P(ThreeMfSpoolTest, WritingIntoTheStretchAheadIsRefused) {
    const ScopedIoSeams seams(Seams(true));
    AtomicFile file(folder / "Dome.INC");
    MemorySink memory;
    for (ByteSink* sink : std::initializer_list<ByteSink*>{&file, &memory}) {
        ThreeMfSpool spool(*sink);
        spool.Write("head");
        EXPECT_THROW(spool.WriteAhead(2, "x"), std::logic_error);  // not ahead of what is written
        spool.WriteAhead(8192, "ahead");
        EXPECT_THROW(spool.WriteAhead(9000, "x"), std::logic_error);  // not where the stretch goes on
        EXPECT_THROW(spool.Write(std::string(9000, 'w')), std::logic_error);
    }
}

// A cancel while the stretch is copied down, and a disk that fills then:
// the old file stays, and nothing is left beside it.
TEST_P(ThreeMfSpoolTest, AFailureWhileTheStretchMovesDownKeepsThePreviousFile) {
    WriteFile(folder / "Dome.INC", kOld);
    struct Cancelled {};
    const std::string head = Pattern(5000, 'a'), ahead = Pattern(3'000'000, 'A');
    for (const bool holes : {true, false}) {
        SCOPED_TRACE(holes ? "holes" : "no holes");
        {
            const ScopedIoSeams seams(Seams(holes));
            EXPECT_THROW(WriteFileWithAhead(folder / "Dome.INC", head, 1 << 20, ahead, "", [] { throw Cancelled{}; }),
                         Cancelled);
        }
        EXPECT_EQ(ReadFile(folder / "Dome.INC"), kOld);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
        {
            // The head and the stretch reach the disk; the copy does not.
            IoSeams full = Seams(holes);
            full.failAfterBytes = static_cast<long long>(head.size() + ahead.size() + 1000);
            const ScopedIoSeams seams(full);
            EXPECT_THROW(WriteFileWithAhead(folder / "Dome.INC", head, 1 << 20, ahead, ""), FileError);
        }
        EXPECT_EQ(ReadFile(folder / "Dome.INC"), kOld);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
    }
}

INSTANTIATE_TEST_SUITE_P(Temporaries, ThreeMfSpoolTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

TEST(AheadOffset, PastTheReachOnABlock) {
    const std::uint64_t block = kAheadAlignment;
    for (const std::uint64_t reach : {std::uint64_t{0}, std::uint64_t{1}, block - 1, block, 5 * block + 17}) {
        SCOPED_TRACE(reach);
        const std::uint64_t offset = AheadOffset(reach);
        EXPECT_GT(offset, reach);
        EXPECT_LE(offset, reach + block);
        EXPECT_EQ(offset % block, 0u);
    }
    EXPECT_EQ(AheadOffset(~std::uint64_t{0}), ~std::uint64_t{0});  // saturates
}

}  // namespace
