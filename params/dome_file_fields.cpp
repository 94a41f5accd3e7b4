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

std::string DescribeShortFile(const std::filesystem::path& path, const DomeFileContents& contents,
                              std::string_view before) {
    std::string text = "\"" + path.string() + "\" ends early: " + std::to_string(contents.blockBytes) + " of the " +
                       std::to_string(kDomeBlockSize) + " parameter bytes were found";
    std::string separator = "; these kept their " + std::string(before) + ": ";
    for (const DomeFileField& field : DomeFileFields()) {
        if (HeldWhole(field, contents.blockBytes)) continue;
        text += separator;
        text += field.label;
        // The field the file ends in took its low bytes from the file.
        if (field.offset < contents.blockBytes) text += " (in part)";
        separator = ", ";
    }
    return text;
}

}  // namespace cupolith
