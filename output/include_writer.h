// The POV-Ray include file NAME.INC: the wire frame union NAME_Wire and the
// face union NAME_Face, each with defaults a scene may override.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "geometry/dome_shape.h"

namespace cupolith {

struct IncludeOptions {
    // Where NAME.INC goes; empty means the current folder.
    std::filesystem::path folder;
    // Called now and then with the cells done and the cells in all; a false
    // result cancels the write, which then leaves the previous file alone.
    std::function<bool(std::uint64_t done, std::uint64_t total)> progress;
    // Threads that format the cells, the caller's included (1: the caller's
    // alone); 0 lets the writer choose by the grid and the machine. The
    // bytes written never depend on it.
    unsigned threads = 0;
};

struct IncludeReport {
    bool written = false;        // false when Face and Wire are both off
    std::filesystem::path path;  // the file written, made absolute
    std::uint64_t elements = 0;  // triangles, cylinders and spheres written
    std::uint64_t leftOut = 0;   // elements with a coordinate that is not finite
};

// The grid's counts do not fit in 32 bits; nothing was written.
class GridTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The progress callback asked to stop; the previous file is unchanged.
class WriteCancelled : public std::runtime_error {
public:
    WriteCancelled() : std::runtime_error("Cancelled") {}
};

// Replaces every blank by an underscore, in place.
void ReplaceSpaces(std::string& name);

// The identifier for the file name, the header and the declarations: every
// character but an ASCII letter, digit or underscore becomes one underscore,
// a leading digit gets an underscore in front, and an empty name is "Dome".
std::string DomeIdentifier(std::string_view name);

// Writes NAME.INC for the shape's current fields (SelectFunctions must have
// run). Throws FileError, GridTooLarge or WriteCancelled; on any failure the
// previous file of that name is left as it was.
IncludeReport WriteIncludeFile(CDomeShape& shape, std::string_view name, const IncludeOptions& options = {});

}  // namespace cupolith
