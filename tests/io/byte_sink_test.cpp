// What every byte sink does the same, the file and memory alike: bytes
// appended, bytes written past the end and read back, taken in or dropped,
// the room between collapsed, and scratch room beside the sink.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/atomic_file.h"
#include "io/io_seams.h"
#include "io/memory_sink.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

enum class Kind { Memory, File, FileWithoutHoles, SharedMemoryFile };

void PrintTo(Kind kind, std::ostream* os) {
    static constexpr const char* kNames[] = {"Memory", "File", "FileWithoutHoles", "SharedMemoryFile"};
    *os << kNames[static_cast<int>(kind)];
}

// A sink of the kind, and the bytes it ends with.
class SinkUnderTest {
public:
    explicit SinkUnderTest(Kind kind) {
        if (kind == Kind::Memory) return;
        IoSeams seams;
        seams.noHoles = kind == Kind::FileWithoutHoles;
        m_seams.emplace(seams);
        m_folder.emplace(kind == Kind::SharedMemoryFile ? std::filesystem::path("/dev/shm")
                                                        : std::filesystem::temp_directory_path());
        m_file.emplace(*m_folder / "Dome.INC");
    }
    ByteSink& sink() { return m_file ? static_cast<ByteSink&>(*m_file) : m_memory; }
    std::string Finish() {
        if (!m_file) return m_memory.bytes();
        m_file->Commit();
        return ReadFile(*m_folder / "Dome.INC");
    }
    // Nothing but the file itself is left in its folder.
    std::vector<std::string> Entries() const {
        return m_folder ? m_folder->Entries() : std::vector<std::string>{"Dome.INC"};
    }

private:
    std::optional<ScopedIoSeams> m_seams;
    std::optional<TempFolder> m_folder;
    std::optional<AtomicFile> m_file;
    MemorySink m_memory;
};

std::string ReadBack(ByteSink& sink, std::uint64_t offset, std::size_t size) {
    std::string bytes(size, '\0');
    sink.ReadAt(offset, bytes);
    return bytes;
}

class ByteSinkTest : public ::testing::TestWithParam<Kind> {
protected:
    void SetUp() override {
        if (GetParam() == Kind::SharedMemoryFile && !std::filesystem::is_directory("/dev/shm"))
            GTEST_SKIP() << "no /dev/shm";
    }
};

TEST_P(ByteSinkTest, WritesAppendInOrder) {
    SinkUnderTest under(GetParam());
    ByteSink& sink = under.sink();
    const std::string large(3 << 20, 'L');  // past a file's buffer
    for (std::string_view part : {std::string_view("head,"), std::string_view(), std::string_view(large)})
        sink.Write(part);
    sink.Write("end");
    EXPECT_EQ(sink.written(), 5 + large.size() + 3);
    EXPECT_TRUE(under.Finish() == "head," + large + "end");
}

TEST_P(ByteSinkTest, WhatIsWrittenPastTheEndIsReadBackAndTakenIn) {
    SinkUnderTest under(GetParam());
    ByteSink& sink = under.sink();
    sink.Write("head");
    sink.WriteAt(4, "abc");
    sink.WriteAt(7, "def");
    sink.WriteAt(100, "dropped");
    EXPECT_EQ(sink.written(), 4u);
    EXPECT_EQ(ReadBack(sink, 4, 6), "abcdef");
    EXPECT_EQ(ReadBack(sink, 100, 7), "dropped");
    // Taken in up to the "def": what lies past is dropped.
    sink.Adopt(6);
    EXPECT_EQ(sink.written(), 10u);
    sink.Write("tail");
    EXPECT_EQ(under.Finish(), "headabcdeftail");
    EXPECT_EQ(under.Entries(), std::vector<std::string>{"Dome.INC"});
}

TEST_P(ByteSinkTest, AWriteBeforeTheEndIsRefused) {
    SinkUnderTest under(GetParam());
    ByteSink& sink = under.sink();
    sink.Write("head");
    EXPECT_THROW(sink.WriteAt(3, "x"), std::logic_error);
    EXPECT_EQ(under.Finish(), "head");
}

// Where the sink collapses the room between, what follows it comes down
// unchanged; where it cannot, nothing has changed.
TEST_P(ByteSinkTest, ACollapseTakesOutTheRoomBetweenOrChangesNothing) {
    constexpr std::uint64_t kBlock = 4096;
    SinkUnderTest under(GetParam());
    ByteSink& sink = under.sink();
    const std::string head(kBlock, 'h'), stretch(2 * kBlock + 5, 's');
    sink.Write(head);
    sink.WriteAt(3 * kBlock, stretch);
    if (sink.Collapse(2 * kBlock)) {
        EXPECT_EQ(ReadBack(sink, kBlock, stretch.size()), stretch);
    } else {
        EXPECT_NE(GetParam(), Kind::Memory) << "memory always collapses";
        EXPECT_EQ(ReadBack(sink, 3 * kBlock, stretch.size()), stretch);
        sink.WriteAt(kBlock, stretch);
    }
    sink.Adopt(stretch.size());
    EXPECT_TRUE(under.Finish() == head + stretch);
}

TEST_P(ByteSinkTest, HolesOnlyWhereSkippedRoomTakesNoSpace) {
    SinkUnderTest under(GetParam());
    switch (GetParam()) {
        case Kind::Memory:
        case Kind::FileWithoutHoles: EXPECT_FALSE(under.sink().HasHoles()); break;
        case Kind::SharedMemoryFile: EXPECT_TRUE(under.sink().HasHoles()); break;
        case Kind::File: break;  // as the test's file system has them
    }
}

TEST_P(ByteSinkTest, ScratchRoomGivesBackWhatWasAppended) {
    SinkUnderTest under(GetParam());
    std::unique_ptr<ScratchSpace> scratch = under.sink().OpenScratch();
    const std::string large(3 << 20, 'S');
    scratch->Append("first,");
    scratch->Append(large);
    scratch->Append(",last");
    std::string start(6, '\0'), end(5, '\0'), across(8, '\0');
    scratch->ReadAt(0, start);
    scratch->ReadAt(6 + large.size(), end);
    scratch->ReadAt(2, across);
    EXPECT_EQ(start, "first,");
    EXPECT_EQ(end, ",last");
    EXPECT_EQ(across, "rst,SSSS");
    scratch.reset();
    // The scratch room is no part of the file, and leaves nothing behind.
    under.sink().Write("file");
    EXPECT_EQ(under.Finish(), "file");
    EXPECT_EQ(under.Entries(), std::vector<std::string>{"Dome.INC"});
}

INSTANTIATE_TEST_SUITE_P(Sinks, ByteSinkTest,
                         ::testing::Values(Kind::Memory, Kind::File, Kind::FileWithoutHoles, Kind::SharedMemoryFile),
                         [](const auto& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

}  // namespace
