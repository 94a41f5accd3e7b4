/*
 * Returns the text of the first objection to a record, or nothing, checking the name before the
 * values.
 */
#include "params/record_check.h"

#include "params/dome_fields.h"
#include "params/dome_file.h"

namespace cupolith {

std::optional<std::string> FirstOutOfRange(const CDomeShape& shape) {
    for (const DomeField* field : FieldsInCheckOrder()) {
        if (!Acceptable(*field, shape)) return std::string(field->label) + " must be " + AcceptedText(*field);
    }
    return std::nullopt;
}

std::optional<std::string> FirstUnsavable(const CDomeShape& shape, std::string_view name) {
    if (name.find('\n') != std::string_view::npos) return kLineFeedInName;
    // A name of exactly 4096 bytes passes, as in ReadNameLine, which refuses only a further byte
    // before the line feed.
    if (name.size() > kMaxNameBytes)
        return "A dome name cannot be longer than " + std::to_string(kMaxNameBytes) + " bytes";
    return FirstOutOfRange(shape);
}

}  // namespace cupolith
