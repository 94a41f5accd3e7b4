// A piece of a file assembled in memory, with the elements written into it
// or left out, and the element line that is written straight into it.
//
// Preconditions: an ElementLine holds at most TextChunk::kMaxLine bytes
// (checked by assertions in debug builds); only one ElementLine is open on
// a chunk at a time, and nothing else is appended to the chunk until it is
// emitted or dropped.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "geometry/dome_shape.h"
#include "text/number_format.h"

namespace cupolith {

// A piece of the file in memory: its bytes and the elements (triangles,
// smooth triangles, cylinders, spheres) written into it or left out.
class TextChunk {
public:
    // The longest element line holds six points; the words around are short.
    static constexpr std::size_t kMaxLine = 6 * (3 * kFixed6MaxChars + 4) + 256;

    explicit TextChunk(std::size_t reserve = 0);

    void Clear() {
        m_size = 0;
        m_elements = 0;
        m_leftOut = 0;
    }
    void Append(std::string_view text) {
        if (m_capacity - m_size < text.size()) Grow(text.size());
        CopyShort(m_data.get() + m_size, text.data(), text.size());
        m_size += text.size();
    }

    // Room for one element line at the end: at least kMaxLine bytes.
    char* LineRoom() {
        if (m_capacity - m_size < kMaxLine) Grow(kMaxLine);
        return m_data.get() + m_size;
    }
    // The line written into LineRoom() ends at `end`.
    void EndLine(char* end) {
        m_size = static_cast<std::size_t>(end - m_data.get());
        ++m_elements;
    }
    void LeaveOut() { ++m_leftOut; }
    // Elements whose text is appended, or written elsewhere in the file.
    void CountElements(std::uint64_t elements) { m_elements += elements; }

    std::string_view View() const { return {m_data.get(), m_size}; }
    std::uint64_t elements() const { return m_elements; }
    std::uint64_t leftOut() const { return m_leftOut; }

private:
    void Grow(std::size_t bytes);

    // Most appends are an entry of a list, a few dozen bytes: copied inline
    // in overlapping words rather than through a call to memcpy.
    static void CopyShort(char* to, const char* from, std::size_t n) {
        if (n > 32 && n <= 64) {
            std::memcpy(to, from, 32);
            std::memcpy(to + n - 32, from + n - 32, 32);
        } else if (n >= 16 && n <= 32) {
            std::memcpy(to, from, 16);
            std::memcpy(to + n - 16, from + n - 16, 16);
        } else if (n >= 8 && n < 16) {
            std::memcpy(to, from, 8);
            std::memcpy(to + n - 8, from + n - 8, 8);
        } else if (n >= 4 && n < 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n > 0) {
            std::memcpy(to, from, n);
        }
    }

    std::unique_ptr<char[]> m_data;
    std::size_t m_size = 0;
    std::size_t m_capacity = 0;
    std::uint64_t m_elements = 0;
    std::uint64_t m_leftOut = 0;
};

// Short texts that recur through a list (the texture coordinate of each
// row), formatted once and then only copied.
class TextTable {
public:
    void Add(std::string_view text) {
        m_ends.push_back(m_text.size() + text.size());
        m_text.append(text);
    }
    std::string_view operator[](std::size_t k) const {
        const std::size_t start = k == 0 ? 0 : m_ends[k - 1];
        return std::string_view(m_text).substr(start, m_ends[k] - start);
    }

private:
    std::string m_text;
    std::vector<std::size_t> m_ends;
};

// One element line written straight into a chunk: literal words and points
// whose coordinates appear as "x, y, z" in the "%lf" notation.
class ElementLine {
public:
    explicit ElementLine(TextChunk& chunk) : m_chunk(chunk), m_start(chunk.LineRoom()), m_end(m_start) {}

    ElementLine& Text(std::string_view text) {
        assert(Used() + text.size() <= TextChunk::kMaxLine);
        std::memcpy(m_end, text.data(), text.size());
        m_end += text.size();
        return *this;
    }
    [[gnu::always_inline]] ElementLine& Xyz(const Point3& point) {
        assert(Used() + 3 * kFixed6MaxChars + 4 <= TextChunk::kMaxLine);
        m_end = WriteFixed6(m_end, point.x);
        std::memcpy(m_end, ", ", 2);
        m_end = WriteFixed6(m_end + 2, point.y);
        std::memcpy(m_end, ", ", 2);
        m_end = WriteFixed6(m_end + 2, point.z);
        return *this;
    }
    // Counts the element; the chunk takes the line.
    void Emit() { m_chunk.EndLine(m_end); }

private:
    std::size_t Used() const { return static_cast<std::size_t>(m_end - m_start); }

    TextChunk& m_chunk;
    char* m_start;
    char* m_end;
};

}  // namespace cupolith
