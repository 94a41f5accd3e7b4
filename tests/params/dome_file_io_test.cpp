// Saving and loading real files, and what a failure leaves behind.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "io/file_error.h"
#include "layout_table.h"
#include "params/dome_file.h"
#include "tests/support/full_disk.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

// Saves shapes into a temporary folder, loads them back and checks bytes, fields and error texts,
// also after failures. gtest builds a new fixture object for each test, so each has its own
// TempFolder, and the tests that compare folder.Entries() with a full list rely on that. Tests of
// a failed load mostly start from SentinelShape(), whose bytes differ from the default file's, so
// that a stray write shows.
class DomeFileOnDisk : public ::testing::Test {
protected:
    // Compares bit patterns instead of values, so that 0.0 and -0.0 count as different and a NaN
    // would equal itself.
    void ExpectUnchanged(const CDomeShape& shape, const CDomeShape& before) {
        for (const TestField& field : kTestFields) {
            EXPECT_EQ(field.bits(shape), field.bits(before)) << "field at offset " << field.offset;
        }
    }

    TempFolder folder;
};

TEST_F(DomeFileOnDisk, SaveWritesTheEncodedBytesAndNothingElse) {
    const auto path = folder / "Dome A.DOM";
    SaveDomeFile(path, CDomeShape(), "Dome A");
    EXPECT_EQ(ReadFile(path), DefaultFileBytes("Dome A"));
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome A.DOM"});
}

TEST_F(DomeFileOnDisk, SaveThenLoadGivesBackNameAndEveryField) {
    CDomeShape saved = SentinelShape();
    // No base has index 14, yet the file must carry it unchanged. The carriage return in the name
    // must survive too, since only a line feed ends the name.
    saved.m_BaseIndex = 14;
    const auto path = folder / "x.DOM";
    SaveDomeFile(path, saved, "Pagode\r");
    CDomeShape loaded;
    const DomeFileContents contents = LoadDomeFile(path, loaded);
    EXPECT_EQ(contents.name, "Pagode\r");
    EXPECT_TRUE(contents.Complete());
    ExpectUnchanged(loaded, saved);
}

TEST_F(DomeFileOnDisk, SaveReplacesAnExistingFile) {
    const auto path = folder / "x.DOM";
    // The old content is longer than the 137 bytes that replace it, so a save that wrote over it
    // without cutting it off would leave a tail of z's.
    WriteFile(path, std::string(1000, 'z'));
    SaveDomeFile(path, CDomeShape(), "");
    EXPECT_EQ(ReadFile(path), DefaultFileBytes());
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.DOM"});
}

TEST_F(DomeFileOnDisk, FullDiskKeepsThePreviousFileAndLeavesNoTemporary) {
    const auto path = folder / "x.DOM";
    const std::string previous = DefaultFileBytes("old");
    WriteFile(path, previous);
    // The file to be written has 145 bytes: 8 of name, the line feed and 136 of fields. Each
    // budget is below that, from failing at once to failing near the end.
    for (long long budget : {0LL, 1LL, 50LL, 142LL}) {
        SCOPED_TRACE(budget);
        // It lives to the end of the loop body, so each budget starts with new seams.
        const ScopedIoSeams full(FullDiskAfter(budget));
        try {
            SaveDomeFile(path, SentinelShape(), "new name");
            // Reached only when nothing was thrown; without it a save that wrongly succeeds would
            // skip the catch block and its checks.
            ADD_FAILURE() << "the save reported success";
        } catch (const FileError& error) {
            // The error must name the file the caller asked for, not a temporary.
            EXPECT_EQ(error.path(), path);
            EXPECT_NE(std::string(error.what()).find(path.string()), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find("No space left on device"), std::string::npos) << error.what();
        }
        EXPECT_EQ(ReadFile(path), previous);
        EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.DOM"});
    }
}

TEST_F(DomeFileOnDisk, SaveIntoAFolderThatCannotExistFails) {
    WriteFile(folder / "plain", "a regular file");
    // The first parent is a regular file and the second does not exist. The system words these
    // failures differently, so the test asks only for some reason.
    const std::filesystem::path targets[] = {folder / "plain" / "x.DOM", folder / "missing" / "x.DOM"};
    for (const auto& target : targets) {
        SCOPED_TRACE(target.string());
        try {
            SaveDomeFile(target, CDomeShape(), "");
            ADD_FAILURE() << "the save reported success";
        } catch (const FileError& error) {
            EXPECT_EQ(error.path(), target);
            EXPECT_FALSE(error.reason().empty());
            EXPECT_NE(std::string(error.what()).find(target.string()), std::string::npos) << error.what();
        }
    }
    EXPECT_EQ(ReadFile(folder / "plain"), "a regular file");
    // The list also shows that the save did not create the folder "missing".
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"plain"});
}

TEST_F(DomeFileOnDisk, SaveOfANameWithLineFeedTouchesNoFile) {
    const auto path = folder / "x.DOM";
    WriteFile(path, "previous");
    // A line feed ends the name in the file, so this one would load as "a", with the "b" taken for
    // the first byte of the fields. It is the argument that is wrong, hence no FileError.
    EXPECT_THROW(SaveDomeFile(path, CDomeShape(), "a\nb"), std::invalid_argument);
    EXPECT_EQ(ReadFile(path), "previous");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"x.DOM"});
}

TEST_F(DomeFileOnDisk, LoadOfAMissingFileNamesItAndChangesNothing) {
    const auto path = folder / "absent.DOM";
    CDomeShape shape = SentinelShape();
    try {
        LoadDomeFile(path, shape);
        ADD_FAILURE() << "the load reported success";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), path);
        EXPECT_EQ(std::string(error.what()), "Cannot read \"" + path.string() + "\": No such file or directory");
    }
    ExpectUnchanged(shape, SentinelShape());
}

TEST_F(DomeFileOnDisk, LoadOfAFolderIsAReadErrorNotAnEmptyFile) {
    CDomeShape shape = SentinelShape();
    // Linux lets a folder be opened for reading and fails only at the read, so a loader that took
    // a failed read for the end of the file would see an empty one.
    try {
        LoadDomeFile(folder.path(), shape);
        ADD_FAILURE() << "the load reported success";
    } catch (const FileError& error) {
        EXPECT_EQ(std::string(error.what()), "Cannot read \"" + folder.path().string() + "\": Is a directory");
    }
    ExpectUnchanged(shape, SentinelShape());
}

TEST_F(DomeFileOnDisk, ShortFileOnDiskLoadsAsFarAsItGoes) {
    const auto path = folder / "short.DOM";
    WriteFile(path, DefaultFileBytes("s").substr(0, 2 + 20));  // ends inside Parameter
    CDomeShape shape = SentinelShape();
    // The 20 bytes cover the three indices, Sides and the first 4 of Parameter's 8 bytes. Those
    // are the low half, which is zero in the default 1.0, while the high half keeps the sentinel's
    // bits.
    const DomeFileContents contents = LoadDomeFile(path, shape);
    EXPECT_EQ(contents.name, "s");
    EXPECT_EQ(contents.blockBytes, 20u);
    EXPECT_EQ(shape.m_BaseIndex, 4);
    EXPECT_EQ(shape.m_Sides, 5u);
    EXPECT_EQ(BitsOf(shape.m_Parameter) >> 32, BitsOf(SentinelShape().m_Parameter) >> 32);
    EXPECT_EQ(BitsOf(shape.m_Parameter) & 0xFFFFFFFF, 0u);
    EXPECT_EQ(BitsOf(shape.m_Twist), BitsOf(SentinelShape().m_Twist));
}

// A name line ends within 4096 bytes: one of many megabytes is not a
// parameter file, and it is refused without being read whole.
TEST_F(DomeFileOnDisk, NameLineLongerThanTheLimitIsRefused) {
    // One byte past the limit, and a length far beyond it.
    for (const std::size_t length : {kMaxNameBytes + 1, std::size_t{24 * 1024 * 1024 + 7}}) {
        SCOPED_TRACE(length);
        const auto path = folder / "long.DOM";
        // Saving sets no limit on the name, which makes it a handy way to build the file; the
        // limit is kept by the load.
        SaveDomeFile(path, SentinelShape(), std::string(length, 'n'));
        CDomeShape shape;
        try {
            LoadDomeFile(path, shape);
            ADD_FAILURE() << "a name line of " << length << " bytes was read";
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), "Cannot read \"" + path.string() + "\": its name line is longer than 4096 bytes");
        }
        ExpectUnchanged(shape, CDomeShape());
    }
    // Without a line feed, the whole file is the name: the same limit holds.
    WriteFile(folder / "bare.DOM", std::string(kMaxNameBytes + 1, 'n'));
    CDomeShape shape;
    EXPECT_THROW(LoadDomeFile(folder / "bare.DOM", shape), FileError);
}

TEST_F(DomeFileOnDisk, NameLineOfTheLimitIsReadWhole) {
    // Different first and last letters would show a name that lost a byte at either end.
    std::string name(kMaxNameBytes, 'n');
    name[0] = 'A';
    name.back() = 'Z';
    const auto path = folder / "long.DOM";
    SaveDomeFile(path, SentinelShape(), name);
    CDomeShape shape;
    const DomeFileContents contents = LoadDomeFile(path, shape);
    // Comparing inside EXPECT_TRUE keeps two names of 4096 letters out of a failure message.
    EXPECT_TRUE(contents.name == name);
    EXPECT_TRUE(contents.Complete());
    ExpectUnchanged(shape, SentinelShape());
    // The limit counts the name without its line feed, so the same length is accepted where the
    // line feed is absent.
    WriteFile(folder / "bare.DOM", name);
    EXPECT_TRUE(LoadDomeFile(folder / "bare.DOM", shape).name == name);
}

// One path that load must refuse: make puts the object into the given folder where needed and
// returns its path, and reason is the end of the expected message.
struct NotAFileCase {
    const char* what;
    std::function<std::filesystem::path(const std::filesystem::path&)> make;
    std::string reason;
};

// Load reads regular files only: a device would be read for ever (/dev/zero
// holds no line feed), a FIFO would wait for a writer.
TEST_F(DomeFileOnDisk, WhatIsNotARegularFileIsRefused) {
    const NotAFileCase cases[] = {
        {"character device", [](const auto&) { return std::filesystem::path("/dev/zero"); },
         "not a regular file but a character device"},
        {"FIFO",
         [](const std::filesystem::path& folder) {
             const auto fifo = folder / "fifo.DOM";
             // EXPECT and not ASSERT, because ASSERT returns without a value and this lambda has
             // to return a path.
             EXPECT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
             return fifo;
         },
         "not a regular file but a FIFO"},
        {"socket",
         [](const std::filesystem::path& folder) {
             const auto socketPath = folder / "socket.DOM";
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             // The struct starts zeroed and the last byte is never copied to, so the path stays
             // terminated. It must fit sun_path whole, or the socket would be bound under a
             // shortened name.
             std::strncpy(address.sun_path, socketPath.c_str(), sizeof address.sun_path - 1);
             // bind creates the entry in the folder, and it stays there after the descriptor is
             // closed.
             EXPECT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
             ::close(fd);
             return socketPath;
         },
         // A socket cannot be opened as a file at all.
         "No such device or address"},
        {"folder", [](const std::filesystem::path& folder) { return folder; }, "Is a directory"},
    };
    for (const NotAFileCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::filesystem::path path = c.make(folder.path());
        CDomeShape shape = SentinelShape();
        try {
            LoadDomeFile(path, shape);
            ADD_FAILURE() << "loaded";
        } catch (const FileError& error) {
            EXPECT_EQ(error.what(), "Cannot read \"" + path.string() + "\": " + c.reason);
        }
        ExpectUnchanged(shape, SentinelShape());
    }
}

}  // namespace
