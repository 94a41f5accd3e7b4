// The parameter file (.DOM): the dome name as a line, then a 136-byte
// little-endian block of 24 fields. Files move between machines, Windows
// ones included, so the layout is fixed to the byte.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <string_view>

#include "geometry/dome_shape.h"

namespace cupolith {

inline constexpr std::size_t kDomeBlockSize = 136;

// The longest name line Load reads and Save writes, in bytes: a name is a
// word or a few, and a file whose first line feed is further away is not a
// parameter file.
inline constexpr std::size_t kMaxNameBytes = 4096;

inline constexpr const char* kLineFeedInName = "A dome name cannot contain a line feed";

// A file that is not a parameter file Load would read: not a regular file,
// or a name line longer than kMaxNameBytes. The message says which.
class DomeFileRefused : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct DomeFileContents {
    std::string name;            // the name line's bytes, without the line feed
    std::size_t blockBytes = 0;  // how many of the block's 136 bytes the file held
    bool Complete() const { return blockBytes == kDomeBlockSize; }
};

// The whole file: name line and block. The name's bytes go out unchanged.
// Throws std::invalid_argument for a name holding a line feed: the file
// would end the name there and read the rest of it as parameters.
std::string EncodeDomeFile(const CDomeShape& shape, std::string_view name);

// Reads a file's bytes into the record. The name is every byte up to the
// first line feed (a carriage return stays part of it), or all the bytes
// when there is none. A field the data no longer reaches keeps its value; a
// field cut short gets the remaining bytes over the start of its previous
// value. No range checks; an index outside its catalogue is kept as it is.
// Bytes after the block are ignored. If the stream reports a read error
// (badbit), throws std::ios_base::failure and leaves the record unchanged.
// Throws DomeFileRefused, having read no more than that, for a name line
// longer than `maxNameBytes`.
DomeFileContents DecodeDomeFile(std::istream& in, CDomeShape& shape, std::size_t maxNameBytes = std::string::npos);

// Atomic: written beside the target and renamed over it when complete.
// Throws FileError; a failed save leaves the previous file as it was.
// Throws std::invalid_argument, before touching any file, for a name with a
// line feed. Callers check first with FirstUnsavable (params/record_check.h)
// what Load would refuse. Returns the file's path: `path`, or where a
// folder moved meanwhile put it (ReplaceFile).
std::filesystem::path SaveDomeFile(const std::filesystem::path& path, const CDomeShape& shape, std::string_view name);

// Throws FileError ("Cannot read ...") when the file cannot be opened or
// read, is not a regular file (a device, a FIFO: never read, nor waited
// for) or has a name line longer than kMaxNameBytes; the record is then
// unchanged.
DomeFileContents LoadDomeFile(const std::filesystem::path& path, CDomeShape& shape);

}  // namespace cupolith
