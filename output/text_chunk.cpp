/*
 * Keeps text in one owned buffer that grows by at least doubling, so many small appends seldom
 * have to move what is already held.
 */
#include "output/text_chunk.h"

#include <algorithm>

namespace cupolith {

TextChunk::TextChunk(std::size_t reserve) {
    if (reserve > 0) Grow(reserve);
}

void TextChunk::Grow(std::size_t bytes) {
    const std::size_t needed = m_size + bytes;
    if (needed <= m_capacity) return;
    // With 100 of 128 bytes used, 40 more need 140, and 256 are allocated.
    const std::size_t capacity = std::max(needed, 2 * m_capacity);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

void TextChunk::Append(std::string_view text) {
    Grow(text.size());
    if (!text.empty()) std::memcpy(m_data.get() + m_size, text.data(), text.size());
    m_size += text.size();
}

}  // namespace cupolith
