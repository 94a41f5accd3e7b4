/*
 * Parses field texts and checks their range, writing the caller's value only when both succeed.
 */
#include "ui/preview_fields.h"

#include "ui/number_text.h"

namespace cupolith {

bool ReadQuietly(const QString& text, std::uint32_t& value, CountRange range) {
    const auto parsed = ParseCount(text.toStdString());
    if (!parsed || *parsed < range.min || *parsed > range.max) return false;
    value = *parsed;
    return true;
}

bool ReadQuietly(const QString& text, double& value, NumberRange range) {
    const auto parsed = ParseNumber(text.toStdString());
    // Negating the whole range test refuses NaN too, since NaN fails both comparisons.
    if (!parsed || !(*parsed >= range.min && *parsed <= range.max)) return false;
    value = *parsed;
    return true;
}

}  // namespace cupolith
