// The seams a test changes the disk through: none in force by default, the
// innermost scope's in force and the outer one's back after it, and a full
// disk that lets through exactly the bytes it was given.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "io/atomic_file.h"
#include "io/io_seams.h"
#include "io/write_all.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

int NoSync(int) { return 0; }

TEST(IoSeams, WithoutAScopeEveryWriteIsTheRealOne) {
    const IoSeams& seams = SeamsInForce::Get();
    EXPECT_EQ(seams.failAfterBytes, -1);
    EXPECT_EQ(seams.sync, nullptr);
    EXPECT_EQ(seams.growingSync, nullptr);
    EXPECT_FALSE(seams.noUnnamedFiles);
    EXPECT_FALSE(seams.noHoles);
    EXPECT_EQ(SeamsInForce::TakeRoom(std::size_t{1} << 40), std::size_t{1} << 40);
}

TEST(IoSeams, TheInnermostScopeIsInForceAndTheOuterOneComesBack) {
    IoSeams outer;
    outer.noHoles = true;
    outer.sync = NoSync;
    {
        const ScopedIoSeams outerScope(outer);
        EXPECT_TRUE(SeamsInForce::Get().noHoles);
        {
            IoSeams inner;
            inner.noUnnamedFiles = true;
            const ScopedIoSeams innerScope(inner);
            // The inner seams alone: nothing of the outer ones.
            EXPECT_TRUE(SeamsInForce::Get().noUnnamedFiles);
            EXPECT_FALSE(SeamsInForce::Get().noHoles);
            EXPECT_EQ(SeamsInForce::Get().sync, nullptr);
        }
        EXPECT_TRUE(SeamsInForce::Get().noHoles);
        EXPECT_FALSE(SeamsInForce::Get().noUnnamedFiles);
        EXPECT_EQ(SeamsInForce::Get().sync, &NoSync);
    }
    EXPECT_FALSE(SeamsInForce::Get().noHoles);
    EXPECT_EQ(SeamsInForce::Get().sync, nullptr);
}

TEST(IoSeams, AFullDiskTakesFromOneBudget) {
    IoSeams seams;
    seams.failAfterBytes = 25;
    const ScopedIoSeams scope(seams);
    EXPECT_EQ(SeamsInForce::TakeRoom(10), 10u);
    EXPECT_EQ(SeamsInForce::TakeRoom(10), 10u);
    EXPECT_EQ(SeamsInForce::TakeRoom(10), 5u);
    EXPECT_EQ(SeamsInForce::TakeRoom(10), 0u);
    {
        // A scope of its own has a budget of its own.
        const ScopedIoSeams unlimited{IoSeams{}};
        EXPECT_EQ(SeamsInForce::TakeRoom(10), 10u);
    }
    EXPECT_EQ(SeamsInForce::TakeRoom(1), 0u);
}

// Through the one write loop, positioned or not: the bytes the budget had
// reach the file, and then the disk is full.
TEST(IoSeams, AFullDiskLetsThroughExactlyItsBytes) {
    for (const bool positioned : {false, true}) {
        SCOPED_TRACE(positioned ? "positioned" : "at the file's offset");
        TempFolder folder;
        const std::string path = (folder / "full").string();
        const int fd = ::open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
        ASSERT_GE(fd, 0);
        IoSeams seams;
        seams.failAfterBytes = 7;
        const ScopedIoSeams scope(seams);
        const std::string bytes = "0123456789";
        const int error =
            positioned ? WriteAllAt(fd, bytes.data(), bytes.size(), 0) : WriteAll(fd, bytes.data(), bytes.size());
        ::close(fd);
        EXPECT_EQ(error, ENOSPC);
        EXPECT_EQ(ReadFile(path), "0123456");
    }
}

TEST(IoSeams, NoHolesMakesEveryFileSystemOneWithoutThem) {
    TempFolder folder;
    IoSeams seams;
    seams.noHoles = true;
    const ScopedIoSeams scope(seams);
    AtomicFile file(folder / "Dome.INC");
    EXPECT_FALSE(file.HasHoles());
}

}  // namespace
