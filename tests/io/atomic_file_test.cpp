// Replacing a file keeps what the user had: a table of targets (links,
// modes, owners, device nodes, FIFOs, sockets, folders, long names), each
// written through unnamed temporary files and through the named ones of a
// file system without O_TMPFILE; the sync before the file takes its place;
// the room checked before anything is written.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/atomic_file.h"
#include "io/file_error.h"
#include "io/io_seams.h"
#include "tests/support/failing_sync.h"
#include "tests/support/scoped_umask.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

constexpr std::string_view kOld = "old bytes\n";
constexpr std::string_view kNew = "new bytes\n";

struct stat Lstat(const std::filesystem::path& path) {
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st;
}

mode_t ModeOf(const std::filesystem::path& path) { return Lstat(path).st_mode & 07777; }

void WriteThrough(const std::filesystem::path& target, std::string_view bytes = kNew) {
    AtomicFile file(target);
    file.Write(bytes);
    file.Commit();
}

// Every file of the folder and below, with a link shown as "name -> to";
// links are not followed.
std::vector<std::string> Tree(const std::filesystem::path& folder, const std::filesystem::path& top = {}) {
    const std::filesystem::path root = top.empty() ? folder : top;
    std::vector<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::string line = entry.path().lexically_relative(root).string();
        const std::filesystem::file_status status = entry.symlink_status();
        if (std::filesystem::is_symlink(status)) line += " -> " + std::filesystem::read_symlink(entry.path()).string();
        entries.push_back(line);
        if (std::filesystem::is_directory(status)) {
            const std::vector<std::string> inside = Tree(entry.path(), root);
            entries.insert(entries.end(), inside.begin(), inside.end());
        }
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

// Both ways of making the temporary file.
class AtomicFileTest : public ::testing::TestWithParam<bool> {
protected:
    // The seams of the test's way, for a test to add to.
    IoSeams Seams() const {
        IoSeams seams;
        seams.noUnnamedFiles = GetParam();
        return seams;
    }
    TempFolder folder;

private:
    const ScopedIoSeams m_seams{Seams()};
};

// --- links ---

struct LinkCase {
    const char* what;
    // Makes the target (returned) and what it leads to, in the folder.
    std::function<std::filesystem::path(const std::filesystem::path&)> make;
    const char* replaced;  // the file that must hold the new bytes
    std::vector<std::string> tree;
};

const std::vector<LinkCase>& LinkCases() {
    static const std::vector<LinkCase> cases = {
        {"relative link",
         [](const std::filesystem::path& f) {
             WriteFile(f / "real.INC", kOld);
             std::filesystem::create_symlink("real.INC", f / "Dome.INC");
             return f / "Dome.INC";
         },
         "real.INC",
         {"Dome.INC -> real.INC", "real.INC"}},
        {"link into another folder",
         [](const std::filesystem::path& f) {
             std::filesystem::create_directory(f / "store");
             WriteFile(f / "store" / "kept.INC", kOld);
             std::filesystem::create_directory(f / "work");
             std::filesystem::create_symlink("../store/kept.INC", f / "work" / "Dome.INC");
             return f / "work" / "Dome.INC";
         },
         "store/kept.INC",
         {"store", "store/kept.INC", "work", "work/Dome.INC -> ../store/kept.INC"}},
        {
            "absolute link",
            [](const std::filesystem::path& f) {
                WriteFile(f / "real.INC", kOld);
                std::filesystem::create_symlink(f / "real.INC", f / "Dome.INC");
                return f / "Dome.INC";
            },
            "real.INC",
            {},  // the tree shows the absolute path; checked below
        },
        {"chain of links",
         [](const std::filesystem::path& f) {
             WriteFile(f / "c.INC", kOld);
             std::filesystem::create_symlink("c.INC", f / "b.INC");
             std::filesystem::create_symlink("b.INC", f / "a.INC");
             return f / "a.INC";
         },
         "c.INC",
         {"a.INC -> b.INC", "b.INC -> c.INC", "c.INC"}},
        {"dangling link",
         [](const std::filesystem::path& f) {
             std::filesystem::create_symlink("later.INC", f / "Dome.INC");
             return f / "Dome.INC";
         },
         "later.INC",
         {"Dome.INC -> later.INC", "later.INC"}},
    };
    return cases;
}

TEST_P(AtomicFileTest, LinksStayLinksAndTheirTargetsAreReplaced) {
    for (const LinkCase& c : LinkCases()) {
        SCOPED_TRACE(c.what);
        TempFolder here;
        const std::filesystem::path target = c.make(here.path());
        WriteThrough(target);
        EXPECT_TRUE(std::filesystem::is_symlink(target));
        EXPECT_EQ(ReadFile(here.path() / c.replaced), kNew);
        if (!c.tree.empty()) {
            EXPECT_EQ(Tree(here.path()), c.tree);
        } else {
            EXPECT_EQ(Tree(here.path()).size(), 2u);
        }
    }
}

TEST_P(AtomicFileTest, ALinkLoopIsRefusedAndTouchesNothing) {
    std::filesystem::create_symlink("b", folder / "a");
    std::filesystem::create_symlink("a", folder / "b");
    try {
        WriteThrough(folder / "a");
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.path(), folder / "a");
        EXPECT_EQ(error.reason(), "Too many levels of symbolic links");
    }
    EXPECT_EQ(Tree(folder.path()), (std::vector<std::string>{"a -> b", "b -> a"}));
}

// A chain of `links` links, link0 -> link1 -> ... -> the file "end", as the
// kernel counts them: link0 is the first one followed.
std::filesystem::path MakeChain(const std::filesystem::path& folder, int links) {
    WriteFile(folder / "end", kOld);
    for (int i = 0; i < links; ++i) {
        const std::string to = i + 1 == links ? "end" : "link" + std::to_string(i + 1);
        std::filesystem::create_symlink(to, folder / ("link" + std::to_string(i)));
    }
    return folder / "link0";
}

// As open() does: 40 links are followed in one lookup, the 41st refused.
TEST_P(AtomicFileTest, FortyLinksAreFollowedAndTheFortyFirstIsRefused) {
    struct ChainCase {
        int links;
        bool followed;
    };
    for (const ChainCase c :
         {ChainCase{1, true}, ChainCase{39, true}, ChainCase{40, true}, ChainCase{41, false}, ChainCase{42, false}}) {
        SCOPED_TRACE(c.links);
        TempFolder here;
        const std::filesystem::path target = MakeChain(here.path(), c.links);
        const std::vector<std::string> before = Tree(here.path());
        // The kernel's own lookup agrees with the case.
        const int fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
        EXPECT_EQ(fd >= 0, c.followed) << std::strerror(errno);
        if (fd >= 0) ::close(fd);
        try {
            WriteThrough(target);
            EXPECT_TRUE(c.followed) << "no error";
            EXPECT_EQ(ReadFile(here / "end"), kNew);
        } catch (const FileError& error) {
            EXPECT_FALSE(c.followed) << error.what();
            EXPECT_EQ(error.path(), target);
            EXPECT_EQ(error.reason(), "Too many levels of symbolic links");
            EXPECT_EQ(ReadFile(here / "end"), kOld);
        }
        // Every link stays a link, and nothing is added.
        EXPECT_EQ(Tree(here.path()), before);
    }
}

// --- modes and owners ---

TEST_P(AtomicFileTest, AReplacedFileKeepsItsPermissionBits) {
    const ScopedUmask usual(022);
    for (mode_t mode : {0640, 0600, 0755, 0444, 0666, 02750}) {
        SCOPED_TRACE(mode);
        const std::filesystem::path target = folder / ("m" + std::to_string(mode));
        WriteFile(target, kOld);
        ASSERT_EQ(::chmod(target.c_str(), mode), 0);
        // Root may write any of them; a user only those he may write.
        const bool writable = ::geteuid() == 0 || (mode & S_IWUSR) != 0;
        try {
            WriteThrough(target);
            EXPECT_TRUE(writable) << "a file the user may not write was replaced";
        } catch (const FileError& error) {
            EXPECT_FALSE(writable) << error.what();
            EXPECT_EQ(error.reason(), "Permission denied");
        }
        EXPECT_EQ(ModeOf(target), mode);
        EXPECT_EQ(ReadFile(target), writable ? kNew : kOld);
    }
}

TEST_P(AtomicFileTest, ANewFileGetsTheModeTheUmaskGives) {
    for (mode_t mask : {022, 077, 002, 0}) {
        SCOPED_TRACE(mask);
        const ScopedUmask scoped(mask);
        const std::filesystem::path target = folder / ("new" + std::to_string(mask));
        WriteThrough(target);
        EXPECT_EQ(ModeOf(target), 0666 & ~mask);
    }
}

TEST_P(AtomicFileTest, AReplacedFileKeepsItsOwnerAndGroupAsRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    const std::filesystem::path target = folder / "theirs.INC";
    WriteFile(target, kOld);
    ASSERT_EQ(::chown(target.c_str(), 65534, 65533), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0604), 0);
    WriteThrough(target);
    const struct stat st = Lstat(target);
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65533u);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
    EXPECT_EQ(ReadFile(target), kNew);
}

// --- extended attributes ---

// An access list as the kernel keeps it in system.posix_acl_access: a
// version, then (tag, permissions, id) entries, little-endian, sorted by
// tag: the owner rw, the user `uid` rw, the group r, the mask rw, others r.
std::string AccessList(std::uint32_t uid) {
    std::string bytes;
    const auto put = [&bytes](std::uint32_t value, int size) {
        for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>(value >> (8 * i) & 0xff));
    };
    constexpr std::uint32_t kNoId = 0xffffffff;
    put(2, 4);
    const std::uint32_t entries[][3] = {
        {0x01, 6, kNoId}, {0x02, 6, uid}, {0x04, 4, kNoId}, {0x10, 6, kNoId}, {0x20, 4, kNoId}};
    for (const auto& entry : entries) {
        put(entry[0], 2);
        put(entry[1], 2);
        put(entry[2], 4);
    }
    return bytes;
}

// The value of an attribute, nothing when the file has none of that name.
std::optional<std::string> Attribute(const std::filesystem::path& file, const char* name) {
    std::string value(65536, '\0');
    const ssize_t size = ::lgetxattr(file.c_str(), name, value.data(), value.size());
    if (size < 0) return std::nullopt;
    value.resize(static_cast<std::size_t>(size));
    return value;
}

const std::pair<const char*, std::string> kUserAttributes[] = {
    {"user.cupolith.note", "kept"},
    {"user.empty", ""},
    {"user.bytes", std::string("\0\x01\xff\n", 4)},
    {"user.large", std::string(1000, 'a')},
};

// Replaces a file that has the user attributes above and an access list in
// `folder`, and checks that the new file has them all; skips where the file
// system has no user attributes.
void CheckAttributesAreCarried(const std::filesystem::path& folder) {
    const std::filesystem::path target = folder / "Dome.INC";
    WriteFile(target, kOld);
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    for (const auto& [name, value] : kUserAttributes) {
        if (::lsetxattr(target.c_str(), name, value.data(), value.size(), 0) != 0) {
            ASSERT_EQ(errno, ENOTSUP) << name << ": " << std::strerror(errno);
            GTEST_SKIP() << "the file system of " << folder << " has no user attributes";
        }
    }
    const std::string list = AccessList(65534);
    const bool hasLists = ::lsetxattr(target.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
    EXPECT_TRUE(hasLists || errno == ENOTSUP) << std::strerror(errno);
    const mode_t mode = ModeOf(target);

    WriteThrough(target);
    EXPECT_EQ(ReadFile(target), kNew);
    for (const auto& [name, value] : kUserAttributes) EXPECT_EQ(Attribute(target, name), value) << name;
    if (hasLists) {
        EXPECT_EQ(Attribute(target, "system.posix_acl_access"), list);
    }
    // The group bits are the list's mask, the others its last entry.
    EXPECT_EQ(ModeOf(target), mode);
    EXPECT_EQ(mode, hasLists ? 0664u : 0640u);
}

TEST_P(AtomicFileTest, ExtendedAttributesAndTheAccessListAreCarried) { CheckAttributesAreCarried(folder.path()); }

// The same on a tmpfs of the test's own, mounted in a private mount
// namespace of a child process: the file system the temporary folder is
// often on, whose user attributes are newer than the rest.
TEST_P(AtomicFileTest, ExtendedAttributesAreCarriedOnATmpfs) {
    const std::filesystem::path disk = folder / "tmpfs";
    std::filesystem::create_directory(disk);
    constexpr int kCannotMount = 77;
    constexpr int kSkipped = 78;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=8m") != 0)
            ::_exit(kCannotMount);
        CheckAttributesAreCarried(disk);
        ::_exit(::testing::Test::IsSkipped() ? kSkipped : ::testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == kCannotMount) GTEST_SKIP() << "cannot mount a tmpfs in a private mount namespace here";
    if (WEXITSTATUS(status) == kSkipped) GTEST_SKIP() << "this kernel's tmpfs has no user attributes";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "see the child's failures above";
}

// A new file takes the name: a hard link to the replaced one is another
// name of the old file, and keeps its bytes.
TEST_P(AtomicFileTest, AHardLinkKeepsTheOldBytes) {
    WriteFile(folder / "Dome.INC", kOld);
    std::filesystem::create_hard_link(folder / "Dome.INC", folder / "copy.INC");
    WriteThrough(folder / "Dome.INC");
    EXPECT_EQ(ReadFile(folder / "Dome.INC"), kNew);
    EXPECT_EQ(ReadFile(folder / "copy.INC"), kOld);
    EXPECT_EQ(Lstat(folder / "copy.INC").st_nlink, 1u);
}

// --- what is not a regular file ---

struct NotAFileCase {
    const char* what;
    std::function<void(const std::filesystem::path&)> make;
    const char* reason;
    mode_t type;
};

// A socket bound to a path: a file-system entry of its own kind.
void MakeSocket(const std::filesystem::path& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, path.c_str());
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

const std::vector<NotAFileCase>& NotAFileCases() {
    static const std::vector<NotAFileCase> cases = {
        {"character device",
         [](const std::filesystem::path& p) { ASSERT_EQ(::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 7)), 0); },
         "it is a character device, not a regular file", S_IFCHR},
        {"block device",
         [](const std::filesystem::path& p) { ASSERT_EQ(::mknod(p.c_str(), S_IFBLK | 0660, makedev(7, 200)), 0); },
         "it is a block device, not a regular file", S_IFBLK},
        {"FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "it is a FIFO, not a regular file", S_IFIFO},
        {"socket", [](const std::filesystem::path& p) { MakeSocket(p); }, "it is a socket, not a regular file",
         S_IFSOCK},
        {"folder",
         [](const std::filesystem::path& p) {
             std::filesystem::create_directory(p);
             WriteFile(p / "inside", kOld);
         },
         "it is a directory, not a regular file", S_IFDIR},
    };
    return cases;
}

TEST_P(AtomicFileTest, WhatIsNotARegularFileIsRefusedAndLeftAsItWas) {
    for (const NotAFileCase& c : NotAFileCases()) {
        SCOPED_TRACE(c.what);
        TempFolder here;
        const std::filesystem::path node = here / "node";
        c.make(node);
        if (::testing::Test::HasFatalFailure()) {
            GTEST_SKIP() << "cannot make a " << c.what << " here";
        }
        // Through a link too: the link leads to the node.
        std::filesystem::create_symlink("node", here / "link");
        for (const std::filesystem::path& target : {node, here / "link"}) {
            try {
                WriteThrough(target);
                ADD_FAILURE() << "no error for " << target;
            } catch (const FileError& error) {
                EXPECT_EQ(error.path(), target);
                EXPECT_EQ(error.reason(), c.reason);
                EXPECT_EQ(std::string(error.what()), "Cannot write \"" + target.string() + "\": " + c.reason);
            }
            EXPECT_EQ(Lstat(node).st_mode & S_IFMT, c.type);
            EXPECT_EQ(here.Entries(), (std::vector<std::string>{"link", "node"}));
        }
        if (c.type == S_IFDIR) {
            EXPECT_EQ(ReadFile(node / "inside"), kOld);
        }
    }
}

// --- names ---

TEST_P(AtomicFileTest, TheLongestNameTheFileSystemTakesIsWritten) {
    // 255 bytes, ext4's and tmpfs's limit: no room for any suffix.
    const std::filesystem::path longest = folder / std::string(255, 'n');
    WriteThrough(longest);
    WriteThrough(longest, "again");
    EXPECT_EQ(ReadFile(longest), "again");
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{std::string(255, 'n')});
    try {
        WriteThrough(folder / std::string(256, 'n'));
        FAIL() << "no error";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), "File name too long");
    }
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{std::string(255, 'n')});
}

// --- the temporary file ---

TEST_P(AtomicFileTest, TheTemporaryFileIsThereOnlyWhenItMustHaveAName) {
    WriteFile(folder / "Dome.INC", kOld);
    {
        AtomicFile file(folder / "Dome.INC");
        file.Write(kNew);
        const std::vector<std::string> during = folder.Entries();
        if (GetParam()) {
            ASSERT_EQ(during.size(), 2u);
            EXPECT_TRUE(during[0].starts_with(".cupolith-")) << during[0];
        } else {
            EXPECT_EQ(during, std::vector<std::string>{"Dome.INC"});
        }
        // Dropped without Commit: nothing changes.
    }
    EXPECT_EQ(ReadFile(folder / "Dome.INC"), kOld);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
}

// --- where the file went ---

// A folder moved or renamed while a long write goes on takes the file with
// it: the path Commit() gives is where the file is.
TEST_P(AtomicFileTest, AFolderMovedDuringTheWriteIsWhereTheFileIsSaidToBe) {
    struct MoveCase {
        const char* what;
        const char* target;  // in the folder, after the setup below
        const char* moved;   // renamed to "gone" during the write
        const char* landed;  // where the new bytes are then
    };
    const MoveCase cases[] = {
        {"its folder", "a/Dome.INC", "a", "gone/Dome.INC"},
        {"a folder above", "a/b/Dome.INC", "a", "gone/b/Dome.INC"},
        {"the folder a link leads to", "work/Dome.INC", "store", "gone/kept.INC"},
    };
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder here;
        std::filesystem::create_directories(here / "a" / "b");
        std::filesystem::create_directories(here / "store");
        std::filesystem::create_directories(here / "work");
        WriteFile(here / "store" / "kept.INC", kOld);
        std::filesystem::create_symlink("../store/kept.INC", here / "work" / "Dome.INC");
        AtomicFile file(here / c.target);
        file.Write(kNew);
        std::filesystem::rename(here / c.moved, here / "gone");
        const std::filesystem::path landed = file.Commit();
        EXPECT_EQ(landed, std::filesystem::canonical(here.path()) / c.landed);
        EXPECT_EQ(ReadFile(here / c.landed), kNew);
    }
}

// A folder that stays where it was: the path as given, links and all.
TEST_P(AtomicFileTest, AFolderInPlaceGivesThePathAsGiven) {
    std::filesystem::create_directory(folder / "real");
    std::filesystem::create_directory_symlink("real", folder / "link");
    for (const std::filesystem::path& target :
         {folder / "Dome.INC", folder / "link" / "Dome.INC", folder / "real" / ".." / "link" / "x.INC"}) {
        AtomicFile file(target);
        file.Write(kNew);
        EXPECT_EQ(file.Commit(), target);
        EXPECT_EQ(ReadFile(target), kNew);
    }
    EXPECT_EQ(ReplaceFile(folder / "link" / "y.INC", kNew), folder / "link" / "y.INC");
}

// What the sync saw: the bytes of the file it was asked to sync, and what
// the target held at that moment.
struct SyncSeen {
    int calls = 0;
    std::string synced;
    std::string target;
};
SyncSeen g_seen;
std::filesystem::path g_syncTarget;

int RecordingSync(int fd) {
    ++g_seen.calls;
    g_seen.synced = ReadFile("/proc/self/fd/" + std::to_string(fd));
    g_seen.target = ReadFile(g_syncTarget);
    return ::fsync(fd);
}

// The whole file is synced once, while the target still holds the old
// bytes: before it takes the target's place, never after.
TEST_P(AtomicFileTest, TheWholeFileIsSyncedBeforeItTakesThePlace) {
    g_syncTarget = folder / "Dome.INC";
    WriteFile(g_syncTarget, kOld);
    g_seen = {};
    IoSeams seams = Seams();
    seams.sync = RecordingSync;
    const ScopedIoSeams recording(seams);
    const std::string bytes(3 << 20, 'n');  // more than the buffer holds
    WriteThrough(g_syncTarget, bytes);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_TRUE(g_seen.synced == bytes) << g_seen.synced.size() << " bytes synced";
    EXPECT_EQ(g_seen.target, kOld);
    EXPECT_TRUE(ReadFile(g_syncTarget) == bytes);
}

// The syncs on the file's own thread as it grows.
std::atomic<int> g_growingSyncs{0};

int CountingGrowingSync(int fd) {
    ++g_growingSyncs;
    return ::fdatasync(fd);
}

int FailingGrowingSync(int) {
    errno = EIO;
    return -1;
}

// A file past some megabytes is synced as it grows, so that the disk takes
// it while the writer still works; a small one only at the end.
TEST_P(AtomicFileTest, AGrowingFileIsSyncedAsItGrows) {
    IoSeams seams = Seams();
    seams.growingSync = CountingGrowingSync;
    const ScopedIoSeams counting(seams);
    g_growingSyncs = 0;
    WriteThrough(folder / "small.INC", std::string(3 << 20, 's'));
    EXPECT_EQ(g_growingSyncs, 0);

    const std::string bytes(20 << 20, 'g');
    {
        AtomicFile file(folder / "large.INC");
        for (std::size_t at = 0; at < bytes.size(); at += 1 << 20)
            file.Write(std::string_view(bytes).substr(at, 1 << 20));
        file.Commit();
    }
    EXPECT_GE(g_growingSyncs, 1);
    EXPECT_TRUE(ReadFile(folder / "large.INC") == bytes);
}

// A sync that fails while the file grows fails the file as the final one
// would: the kernel hands an error to one sync only, so the final sync
// alone would not see it.
TEST_P(AtomicFileTest, AFailedSyncWhileGrowingKeepsThePreviousFile) {
    WriteFile(folder / "Dome.INC", kOld);
    IoSeams seams = Seams();
    seams.growingSync = FailingGrowingSync;
    const ScopedIoSeams failing(seams);
    try {
        WriteThrough(folder / "Dome.INC", std::string(20 << 20, 'f'));
        FAIL() << "a failed sync went unseen";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), "Input/output error");
    }
    EXPECT_EQ(ReadFile(folder / "Dome.INC"), kOld);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
}

TEST_P(AtomicFileTest, AFailedSyncKeepsThePreviousFile) {
    WriteFile(folder / "Dome.INC", kOld);
    IoSeams seams = Seams();
    seams.sync = FailingSync;
    const ScopedIoSeams failing(seams);
    try {
        WriteThrough(folder / "Dome.INC");
        FAIL() << "the sync was not asked for before the file took its place";
    } catch (const FileError& error) {
        EXPECT_EQ(error.reason(), "Input/output error");
    }
    EXPECT_EQ(ReadFile(folder / "Dome.INC"), kOld);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
    // The same without a previous file: none is made.
    try {
        WriteThrough(folder / "new.INC");
        FAIL() << "no error";
    } catch (const FileError&) {}
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
}

TEST_P(AtomicFileTest, TooLittleRoomIsToldWithBothFiguresBeforeAnythingIsWritten) {
    constexpr std::uint64_t kTebibyte = std::uint64_t{1} << 40;
    WriteFile(folder / "Dome.INC", kOld);
    const std::optional<std::uint64_t> free = FreeBytesIn(folder.path());
    ASSERT_TRUE(free);
    try {
        // Far beyond what the disk has, whatever other tests free meanwhile.
        AtomicFile file(folder / "Dome.INC", *free + kTebibyte);
        FAIL() << "no error";
    } catch (const NoRoomError& error) {
        EXPECT_EQ(error.needed(), *free + kTebibyte);
        EXPECT_LT(error.available(), error.needed());
        EXPECT_EQ(error.reason(), "it may take up to " + ByteCountText(error.needed()) + " and its file system has " +
                                      ByteCountText(error.available()) + " free");
    }
    EXPECT_EQ(ReadFile(folder / "Dome.INC"), kOld);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
    // Room enough goes through.
    AtomicFile fits(folder / "Dome.INC", kNew.size());
    fits.Write(kNew);
    fits.Commit();
    EXPECT_EQ(ReadFile(folder / "Dome.INC"), kNew);
}

TEST_P(AtomicFileTest, AFullDiskMidWayKeepsThePreviousFile) {
    WriteFile(folder / "Dome.INC", kOld);
    IoSeams seams = Seams();
    seams.failAfterBytes = 5;
    const ScopedIoSeams full(seams);
    EXPECT_THROW(WriteThrough(folder / "Dome.INC", std::string(2 << 20, 'x')), FileError);
    EXPECT_EQ(ReadFile(folder / "Dome.INC"), kOld);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
}

INSTANTIATE_TEST_SUITE_P(Temporaries, AtomicFileTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Named" : "Unnamed"; });

TEST(ByteCountText, BytesThenARoundedFigure) {
    EXPECT_EQ(ByteCountText(0), "0 bytes");
    EXPECT_EQ(ByteCountText(1), "1 byte");
    EXPECT_EQ(ByteCountText(999999), "999999 bytes");
    EXPECT_EQ(ByteCountText(4796286), "4796286 bytes (4.8 MB)");
    EXPECT_EQ(ByteCountText(2'500'000'000), "2500000000 bytes (2.5 GB)");
}

}  // namespace
