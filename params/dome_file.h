// The parameter file (.DOM): the dome name as a line, then a 136-byte
// little-endian block of 24 fields. Files move between machines, Windows
// ones included, so the layout is fixed to the byte.
#pragma once

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>

#include "geometry/dome_shape.h"

inline constexpr std::size_t kDomeBlockSize = 136;

struct DomeFileContents {
    std::string name;            // the name line's bytes, without the line feed
    std::size_t blockBytes = 0;  // how many of the block's 136 bytes the file held
    bool Complete() const { return blockBytes == kDomeBlockSize; }
};

// The whole file: name line and block.
std::string EncodeDomeFile(const CDomeShape& shape, std::string_view name);

// Reads a file's bytes into the record. A field the data no longer reaches
// keeps its value; a field cut short gets the remaining bytes over the start
// of its previous value. No range checks; an index outside its catalogue is
// kept as it is.
DomeFileContents DecodeDomeFile(std::istream& in, CDomeShape& shape);

// Atomic: written beside the target and renamed over it when complete.
// Throws FileError; a failed save leaves the previous file as it was.
void SaveDomeFile(const std::filesystem::path& path, const CDomeShape& shape, std::string_view name);

// Throws FileError when the file cannot be opened or read.
DomeFileContents LoadDomeFile(const std::filesystem::path& path, CDomeShape& shape);
