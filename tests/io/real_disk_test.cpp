// A file replaced on the real disk, watched from outside the process that
// writes it (tests/io/replace_file_tool.cpp): under strace, the file is
// synced after its last byte and before it takes the target's name, and
// the folder after; on an ext4 file system whose blocks are half kept for
// root, a user's room is the part he may use, root's the whole.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "io/free_space.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

using namespace cupolith;

namespace {

const std::string kTool = CUPOLITH_REPLACE_TOOL;

// --- the syncs under strace ---

// One system call as strace -f shows it, put together from its two lines
// when another thread came between: `begin` and `end` are the lines where
// it started and returned, so that one call is before another when its end
// is before the other's begin.
struct Call {
    int thread = 0;
    std::string name;
    std::vector<std::string> args;
    long long result = 0;
    std::size_t begin = 0;
    std::size_t end = 0;
};

// Arguments split at the commas between them, not those in quotes.
std::vector<std::string> SplitArguments(const std::string& text) {
    std::vector<std::string> args;
    std::string arg;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted && c == '\\' && i + 1 < text.size()) {
            arg += c;
            arg += text[++i];
            continue;
        }
        if (c == '"') quoted = !quoted;
        if (!quoted && c == ',') {
            args.push_back(arg);
            arg.clear();
            if (i + 1 < text.size() && text[i + 1] == ' ') ++i;
            continue;
        }
        arg += c;
    }
    if (!arg.empty()) args.push_back(arg);
    return args;
}

std::vector<Call> ReadTrace(const std::string& log) {
    static const std::regex kStart(R"(^(\d+) +(\w+)\((.*?)(?:\) += (-?\d+).*| <unfinished \.\.\.>)$)");
    static const std::regex kResumed(R"(^(\d+) +<\.\.\. (\w+) resumed>(.*?)\) += (-?\d+).*$)");
    std::vector<Call> calls;
    std::map<int, Call> pending;  // by thread
    std::istringstream lines(log);
    std::string line;
    for (std::size_t at = 0; std::getline(lines, line); ++at) {
        std::smatch match;
        if (std::regex_match(line, match, kStart)) {
            Call call{std::stoi(match[1]), match[2], SplitArguments(match[3]), 0, at, at};
            if (match[4].matched) {
                call.result = std::stoll(match[4]);
                calls.push_back(call);
            } else {
                pending[call.thread] = call;
            }
        } else if (std::regex_match(line, match, kResumed)) {
            const auto started = pending.find(std::stoi(match[1]));
            if (started == pending.end()) continue;
            Call call = started->second;
            pending.erase(started);
            const std::vector<std::string> more = SplitArguments(match[3]);
            call.args.insert(call.args.end(), more.begin(), more.end());
            call.result = std::stoll(match[4]);
            call.end = at;
            calls.push_back(call);
        }
    }
    return calls;
}

bool IsNaming(const Call& call) { return call.name == "linkat" || call.name == "renameat" || call.name == "renameat2"; }
bool IsSync(const Call& call) { return call.name == "fsync" || call.name == "fdatasync"; }
bool IsWrite(const Call& call) { return call.name == "write" || call.name == "pwrite64"; }

// What the trace shows of the file that took the name `name`, and the
// failures of the order it must keep, one line each.
std::vector<std::string> SyncOrderFaults(const std::vector<Call>& calls, const std::string& name) {
    const std::string quoted = "\"" + name + "\"";
    const Call* commit = nullptr;  // the call that gave the file its name
    for (const Call& call : calls)
        if (IsNaming(call) && call.args.size() >= 4 && call.args[3] == quoted && call.result == 0) commit = &call;
    if (commit == nullptr) return {"no link or rename gave the file the name " + quoted};
    const std::string folder = commit->args[2];
    const Call* first = nullptr;  // the first name the file had in the folder
    for (const Call& call : calls) {
        if (IsNaming(call) && call.args.size() >= 4 && call.args[2] == folder && call.result == 0) {
            first = &call;
            break;
        }
    }
    std::string file;
    for (const Call& call : calls)
        if (call.name == "openat" && call.end < first->begin && !call.args.empty() && call.args[0] == folder &&
            call.result >= 0)
            file = std::to_string(call.result);
    if (file.empty()) return {"no file was opened in the folder " + folder + " before it was linked in"};
    std::size_t lastWrite = 0;
    for (const Call& call : calls)
        if (IsWrite(call) && !call.args.empty() && call.args[0] == file && call.begin < first->begin)
            lastWrite = call.end;

    std::vector<std::string> faults;
    bool fileSynced = false;
    bool folderSynced = false;
    for (const Call& call : calls) {
        if (!IsSync(call) || call.args.empty() || call.result != 0) continue;
        if (call.args[0] == file && call.begin > lastWrite && call.end < first->begin) fileSynced = true;
        if (call.name == "fsync" && call.args[0] == folder && call.begin > commit->end) folderSynced = true;
    }
    if (!fileSynced)
        faults.push_back("the file (descriptor " + file + ") was not synced after its last write and before " +
                         first->name + " gave it a name");
    if (!folderSynced) faults.push_back("the folder (descriptor " + folder + ") was not synced after " + commit->name);
    return faults;
}

std::string Quoted(const std::filesystem::path& path) { return ShellQuoted(path); }

// Whether strace is there and may trace here; why not otherwise.
std::optional<std::string> StraceMissing() {
    if (RunCommand("command -v strace >/dev/null 2>&1").status != 0)
        return "strace is not installed (scripts/setup.sh --for test installs it)";
    const ProcessResult probe = RunCommand("strace -f -qq -o /dev/null true 2>&1");
    if (probe.status != 0) return "strace cannot trace here: " + probe.out;
    return std::nullopt;
}

struct TraceCase {
    const char* what;
    bool existing;       // a previous target to replace
    std::uint64_t size;  // of the new file
    bool named;          // through a named temporary file
};

void PrintTo(const TraceCase& c, std::ostream* os) { *os << c.what; }

class RealSyncTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(RealSyncTest, TheFileIsSyncedBeforeItIsLinkedInAndTheFolderAfter) {
    if (const std::optional<std::string> missing = StraceMissing()) GTEST_SKIP() << *missing;
    const TraceCase& c = GetParam();
    TempFolder folder;
    TempFolder logs;
    const std::filesystem::path target = folder / "Dome.INC";
    if (c.existing) WriteFile(target, "old bytes\n");
    const std::filesystem::path log = logs / "trace";
    // LeakSanitizer cannot work under a tracer, and is no part of this.
    const std::string command = "strace -f -qq -s 16 -o " + Quoted(log) +
                                " -e trace=openat,write,pwrite64,fsync,fdatasync,linkat,renameat,renameat2" +
                                " -E ASAN_OPTIONS=detect_leaks=0 " + Quoted(kTool) + " " + Quoted(target) + " " +
                                std::to_string(c.size) + (c.named ? " --named" : "") + " 2>&1";
    const std::string unshare = "unshare --mount --propagation private ";
    if (const ProcessResult probe = RunCommand(unshare + "true 2>&1"); probe.status != 0)
        GTEST_SKIP() << "no private mount namespace here: " << probe.out;
    const ProcessResult run = RunCommand(command);
    ASSERT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(std::filesystem::file_size(target), c.size);
    const std::string trace = ReadFile(log);
    const std::vector<std::string> faults = SyncOrderFaults(ReadTrace(trace), "Dome.INC");
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults) << "\nin the trace:\n"
                                << trace.substr(trace.size() > 4000 ? trace.size() - 4000 : 0);
    EXPECT_EQ(folder.Entries(), std::vector<std::string>{"Dome.INC"});
}

INSTANTIATE_TEST_SUITE_P(Replacements, RealSyncTest,
                         ::testing::Values(TraceCase{"new_file", false, 1000, false},
                                           TraceCase{"replaced_file", true, 1000, false},
                                           TraceCase{"new_named_file", false, 1000, true},
                                           TraceCase{"replaced_named_file", true, 1000, true},
                                           TraceCase{"growing_file", true, 12'000'000, false}),
                         [](const auto& info) { return std::string(info.param.what); });

// The parser itself, on the lines strace writes when threads interleave.
TEST(StraceTrace, CallsSplitByAnotherThreadArePutTogether) {
    const std::vector<Call> calls = ReadTrace(
        "10 openat(3, \".\", O_RDWR|O_CLOEXEC|O_TMPFILE, 0666) = 4\n"
        "10 write(4, \"a, \\\"b\\\"\"..., 10 <unfinished ...>\n"
        "11 fdatasync(4 <unfinished ...>\n"
        "10 <... write resumed>)              = 10\n"
        "11 <... fdatasync resumed>)          = 0\n"
        "10 renameat(3, \".cupolith-x\", 3, \"Dome.INC\") = -1 ENOENT (No such file or directory)\n");
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].args, (std::vector<std::string>{"3", "\".\"", "O_RDWR|O_CLOEXEC|O_TMPFILE", "0666"}));
    EXPECT_EQ(calls[0].result, 4);
    EXPECT_EQ(calls[1].name, "write");
    EXPECT_EQ(calls[1].args.size(), 3u);
    EXPECT_EQ(calls[1].begin, 1u);
    EXPECT_EQ(calls[1].end, 3u);
    EXPECT_EQ(calls[2].name, "fdatasync");
    EXPECT_EQ(calls[2].thread, 11);
    EXPECT_EQ(calls[3].result, -1);
}

// --- the room kept for root ---

// The script runs as root in a private mount namespace, with $1 a folder
// of the test's and $2 the tool; it ends with 98 without mkfs.ext4, 99
// where a loop device cannot be mounted.
TEST(ReservedBlocks, AUserMayTakeOnlyTheRoomNotKeptForRoot) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can mount a file system and run the tool as another user";
    TempFolder here;
    ASSERT_EQ(::chmod(here.path().c_str(), 0711), 0);
    // 16 MiB, half of it kept for root; 10 MB fits in the whole, not in
    // the user's half.
    const std::string script = R"(
cd "$1" || exit 97
truncate -s 16M disk.img && command -v mkfs.ext4 >/dev/null || exit 98
mkfs.ext4 -q -F -m 50 disk.img || exit 98
mkdir mnt && mount -o loop disk.img mnt || exit 99
mkdir mnt/user && chown nobody:nogroup mnt/user
stat -f -c "%a %f %S" mnt > figures
setpriv --reuid=nobody --regid=nogroup --clear-groups "$2" mnt/user/Dome.INC 10000000 > user.out 2> user.err
echo $? > user.status
"$2" mnt/root.INC 10000000 > root.out 2> root.err
echo $? > root.status
umount mnt
)";
    const std::string unshare = "unshare --mount --propagation private ";
    if (const ProcessResult probe = RunCommand(unshare + "true 2>&1"); probe.status != 0)
        GTEST_SKIP() << "no private mount namespace here: " << probe.out;
    const ProcessResult run = RunCommand(unshare + "sh -c " + ShellQuoted(script) + " sh " + ShellQuoted(here.path()) +
                                         " " + ShellQuoted(kTool) + " 2>&1");
    if (run.status == 98) GTEST_SKIP() << "cannot make an ext4 file system here: " << run.out;
    if (run.status == 99) GTEST_SKIP() << "cannot mount a loop device here: " << run.out;
    ASSERT_EQ(run.status, 0) << run.out;

    std::uint64_t available = 0, free = 0, block = 0;
    std::istringstream(ReadFile(here / "figures")) >> available >> free >> block;
    ASSERT_GT(block, 0u);
    ASSERT_LT(available * block, 10'000'000u) << "the user's part is too large for the test";
    ASSERT_GT(free * block, 10'000'000u) << "the whole is too small for the test";
    const std::string path = "mnt/user/Dome.INC";
    EXPECT_EQ(ReadFile(here / "user.status"), "1\n");
    EXPECT_EQ(ReadFile(here / "user.err"), "Cannot write \"" + path + "\": it may take up to " +
                                               ByteCountText(10'000'000) + " and its file system has " +
                                               ByteCountText(available * block) + " free\n");
    // Root may use the blocks kept for it.
    EXPECT_EQ(ReadFile(here / "root.status"), "0\n") << ReadFile(here / "root.err");
}

}  // namespace
