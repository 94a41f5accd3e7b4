// A short line of a list or a file put together on the stack: literal
// words, numbers in the format's own notation, and indices.
//
// Preconditions: `Capacity` holds the longest line the caller puts
// together (words, at most three numbers of `WriteNumber`'s longest form
// and a few indices); `WriteNumber` writes one number and returns the end.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "compat/whole_chars.h"
#include "geometry/dome_shape.h"

namespace cupolith {

template <std::size_t Capacity, char* (*WriteNumber)(char*, double)>
class LineText {
public:
    // User-provided, so that `LineText()` leaves the buffer as it is
    // instead of zeroing its kilobytes for every line.
    LineText() {}

    LineText& Text(std::string_view text) {
        m_end = std::copy(text.begin(), text.end(), m_end);
        return *this;
    }
    LineText& Number(double value) {
        m_end = WriteNumber(m_end, value);
        return *this;
    }
    LineText& Index(std::uint64_t index) {
        m_end = whole_chars::WriteWhole(m_end, index);
        return *this;
    }
    // x, y and z with `separator` between them.
    LineText& Numbers(const Point3& p, std::string_view separator) {
        return Number(p.x).Text(separator).Number(p.y).Text(separator).Number(p.z);
    }
    std::string_view View() const { return {m_text, static_cast<std::size_t>(m_end - m_text)}; }

private:
    char m_text[Capacity];
    char* m_end = m_text;
};

}  // namespace cupolith
