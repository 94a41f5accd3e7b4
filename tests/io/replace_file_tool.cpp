// A process that replaces one file the way the program does, with every
// system call the real one (no seams but the one asked for), for the tests
// that watch it from outside: under strace, or as another user.
// Usage: replace_file_tool TARGET BYTES [--named]
//   writes BYTES bytes in pieces of a megabyte, with room for them checked
//   first; --named: through a named temporary file, as on a file system
//   without O_TMPFILE. A FileError is printed and ends it with status 1.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "io/atomic_file.h"
#include "io/file_error.h"
#include "io/io_seams.h"

using namespace cupolith;

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::string_view(argv[3]) != "--named")) {
        std::fprintf(stderr, "usage: %s TARGET BYTES [--named]\n", argv[0]);
        return 2;
    }
    const std::uint64_t bytes = std::strtoull(argv[2], nullptr, 10);
    IoSeams seams;
    seams.noUnnamedFiles = argc == 4;
    const ScopedIoSeams named(seams);
    try {
        AtomicFile file(argv[1], bytes);
        const std::string piece(std::size_t{1} << 20, 'r');
        for (std::uint64_t left = bytes; left > 0; left -= std::min<std::uint64_t>(left, piece.size()))
            file.Write(std::string_view(piece).substr(0, std::min<std::uint64_t>(left, piece.size())));
        std::printf("%s\n", file.Commit().c_str());
    } catch (const FileError& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
