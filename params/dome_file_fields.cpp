/*
 * Turns the number of block bytes a short file held into words for the user, in one pass over the
 * field table.
 */
#include "params/dome_file_fields.h"

namespace cupolith {

namespace {

bool HeldWhole(const DomeFileField& field, std::size_t blockBytes) { return field.offset + field.size <= blockBytes; }

}  // namespace

std::vector<std::string_view> FieldsNotFullyRead(std::size_t blockBytes) {
    std::vector<std::string_view> labels;
    for (const DomeFileField& field : DomeFileFields()) {
        if (!HeldWhole(field, blockBytes)) labels.push_back(field.label);
    }
    return labels;
}

std::string ShortFileFields(std::size_t blockBytes, std::string_view before) {
    std::string cut;
    std::string kept;
    for (const DomeFileField& field : DomeFileFields()) {
        if (HeldWhole(field, blockBytes)) continue;
        // The field starts inside the bytes read but ends outside them; as the fields follow one
        // another without gaps, there is at most one. With 11 bytes read, an 8-byte field at
        // offset 8 was cut after 11 - 8 = 3 of its 8 bytes.
        if (field.offset < blockBytes) {
            // Its low bytes came from the file, the rest are its old value's.
            cut = std::string(field.label) + " was cut after " + std::to_string(blockBytes - field.offset) +
                  " of its " + std::to_string(field.size) + " bytes";
            continue;
        }
        // The first label brings the opening words with it, later ones a comma.
        kept += kept.empty() ? "these kept their " + std::string(before) + ": " : std::string(", ");
        kept += field.label;
    }
    return cut.empty() || kept.empty() ? cut + kept : cut + "; " + kept;
}

std::string DescribeShortFile(const std::filesystem::path& path, const DomeFileContents& contents,
                              std::string_view before) {
    return "\"" + path.string() + "\" ends early: " + std::to_string(contents.blockBytes) + " of the " +
           std::to_string(kDomeBlockSize) + " parameter bytes were found; " +
           ShortFileFields(contents.blockBytes, before);
}

}  // namespace cupolith
