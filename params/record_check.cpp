#include "params/record_check.h"

#include "params/dome_fields.h"

namespace cupolith {

std::optional<std::string> FirstOutOfRange(const CDomeShape& shape) {
    for (const DomeField* field : FieldsInReadingOrder()) {
        if (!Acceptable(*field, shape)) return std::string(field->label) + " must be " + AcceptedText(*field);
    }
    return std::nullopt;
}

}  // namespace cupolith
