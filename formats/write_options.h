// What every writer of a dome file takes and gives back, whatever the
// format: where the file goes (or the sink its bytes go to instead), the
// progress and threads, the report of what was written, and the two ways a
// write ends without a file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include "mesh/grid_counts.h"
#include "text/ordered_sink.h"

namespace cupolith {

class ByteSink;

struct WriteOptions {
    // Where the file goes; empty means the current folder.
    std::filesystem::path folder;
    // Called now and then with the cells done and the cells in all; a false
    // result cancels the write, which then leaves the previous file alone.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
    // Threads that format the cells, the caller's included (1: the caller's
    // alone); 0 asks for one per core the process may run on, and no count
    // goes past those cores (parallel/threads.h). The bytes written never
    // depend on it.
    unsigned threads = 0;
    // Where the bytes go instead of a file, when set (memory, say): the
    // same bytes as the file's, and no file made, no room asked for.
    ByteSink* sink = nullptr;
};

struct WriteReport {
    bool written = false;        // false when Face and Wire are both off
    std::filesystem::path path;  // the file written, made absolute; empty for a sink
    std::uint64_t elements = 0;  // triangles, cylinders, spheres or lines written
    std::uint64_t leftOut = 0;   // elements with a coordinate that is not finite
};

}  // namespace cupolith
