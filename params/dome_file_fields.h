// The 24 fields of a parameter file's block, for the codec and for callers that
// tell the user what a short file left out.
#pragma once

#include <cstddef>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "params/dome_file.h"

namespace cupolith {

struct DomeField;

struct DomeFileField {
    std::string_view label;  // as the user knows the value, e.g. "Main Meridian"
    std::size_t offset;      // from the first byte of the block
    std::size_t size;        // 4 or 8
    const DomeField* field;  // its row in the table of fields (params/dome_fields.h)
};

// In file order; the offsets run from 0 to 132 without gaps.
std::span<const DomeFileField> DomeFileFields();

// The labels of the fields that a block of `blockBytes` bytes does not hold
// whole: they kept their previous value, entirely or, for the one cut short,
// in their upper bytes. Empty for a complete block.
std::vector<std::string_view> FieldsNotFullyRead(std::size_t blockBytes);

// What a block of `blockBytes` bytes left out, in words: the field the file
// ends in ("Twist was cut after 3 of its 8 bytes") and those it did not
// reach ("these kept their previous values: Height, Per Side"), each only
// when there is one. `before` says what they held: "previous values", or
// "defaults" for a record that held the defaults.
std::string ShortFileFields(std::size_t blockBytes, std::string_view before = "previous values");

// A one-line warning for a file that ended early, naming the file, how many
// bytes of the block it held and ShortFileFields. Meant for contents that
// are not Complete().
std::string DescribeShortFile(const std::filesystem::path& path, const DomeFileContents& contents,
                              std::string_view before = "previous values");

}  // namespace cupolith
