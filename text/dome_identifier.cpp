#include "text/dome_identifier.h"

#include <algorithm>

namespace cupolith {

namespace {

bool IsIdentifierChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Bytes of the UTF-8 character at i, so that "é" gives one underscore, not
// two; a byte that starts no valid sequence counts as one character.
std::size_t CharacterLength(std::string_view text, std::size_t i) {
    const auto lead = static_cast<unsigned char>(text[i]);
    std::size_t length = 1;
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    if (i + length > text.size()) return 1;
    for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return 1;
    return length;
}

}  // namespace

void ReplaceSpaces(std::string& name) { std::replace(name.begin(), name.end(), ' ', '_'); }

std::string DomeIdentifier(std::string_view name) {
    std::string id;
    id.reserve(name.size() + 1);
    for (std::size_t i = 0; i < name.size();) {
        if (IsIdentifierChar(name[i])) {
            id += name[i];
            ++i;
        } else {
            id += '_';
            i += CharacterLength(name, i);
        }
    }
    if (id.empty()) return "Dome";
    if (id[0] >= '0' && id[0] <= '9') id.insert(id.begin(), '_');
    return id;
}

}  // namespace cupolith
