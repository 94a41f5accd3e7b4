/*
 * Allocates a chunk's buffer and enlarges it, keeping the bytes already written.
 */
#include "text/text_chunk.h"

#include <algorithm>

namespace cupolith {

TextChunk::TextChunk(std::size_t reserve) {
    if (reserve > 0) Grow(reserve);
}

void TextChunk::Grow(std::size_t bytes) {
    const std::size_t needed = m_size + bytes;
    if (needed <= m_capacity) return;
    // Doubling keeps repeated appends cheap: with 90 of 100 bytes used, 20 more give 200, not 110.
    const std::size_t capacity = std::max(needed, 2 * m_capacity);
    std::unique_ptr<char[]> data(new char[capacity]);
    if (m_size > 0) std::memcpy(data.get(), m_data.get(), m_size);
    m_data = std::move(data);
    m_capacity = capacity;
}

}  // namespace cupolith
