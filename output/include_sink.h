// Where the writers of the include file put their lines: the open file, one
// reusable line buffer, the element counts and the progress callback.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>

#include "geometry/dome_shape.h"
#include "output/number_format.h"

class AtomicFile;

// One element line (a triangle, a smooth triangle, a cylinder or a sphere)
// being assembled: literal text and points whose coordinates are written as
// "x, y, z" in the "%lf" notation.
class ElementLine {
public:
    // The longest line holds six points; the literals around them are short.
    static constexpr std::size_t kCapacity = 6 * (3 * kFixed6MaxChars + 4) + 256;

    void Clear() { m_end = m_text; }
    ElementLine& Text(std::string_view text);
    ElementLine& Xyz(const Point3& point);
    std::string_view View() const { return {m_text, static_cast<std::size_t>(m_end - m_text)}; }

private:
    void Reserve(std::size_t bytes) const;

    char m_text[kCapacity];
    char* m_end = m_text;
};

// True when x, y and z are all finite: POV-Ray cannot read "nan" or "inf".
bool IsFinite(const Point3& point);

class IncludeSink {
public:
    using Progress = std::function<bool(std::uint64_t done, std::uint64_t total)>;

    IncludeSink(AtomicFile& file, Progress progress, std::uint64_t totalCells);

    // Fixed text and declaration lines, written as they are.
    void Text(std::string_view text);

    // A fresh element line to fill, then either Emit() it or LeaveOut().
    ElementLine& Begin();
    void Emit();
    void LeaveOut() { ++m_leftOut; }

    // Counts one grid cell; every so many cells asks the progress callback
    // and throws WriteCancelled when it says stop.
    void CellDone();
    // The last word to the callback, once every cell is written.
    void Finish();

    std::uint64_t elements() const { return m_elements; }
    std::uint64_t leftOut() const { return m_leftOut; }

private:
    void Report();

    AtomicFile& m_file;
    Progress m_progress;
    std::uint64_t m_totalCells;
    std::uint64_t m_cellsDone = 0;
    std::uint64_t m_elements = 0;
    std::uint64_t m_leftOut = 0;
    ElementLine m_line;
};
