#include "output/include_sink.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "output/atomic_file.h"
#include "output/include_writer.h"

namespace {

// Often enough for a progress bar to move smoothly, rare enough to cost
// nothing next to the cells themselves.
constexpr std::uint64_t kCellsPerReport = 4096;

}  // namespace

void ElementLine::Reserve(std::size_t bytes) const {
    // Every caller writes a bounded line, so running out is a fault in the
    // writer itself; stop rather than write past the buffer.
    if (bytes > static_cast<std::size_t>(m_text + kCapacity - m_end)) std::abort();
}

ElementLine& ElementLine::Text(std::string_view text) {
    Reserve(text.size());
    std::memcpy(m_end, text.data(), text.size());
    m_end += text.size();
    return *this;
}

ElementLine& ElementLine::Xyz(const Point3& point) {
    Reserve(3 * kFixed6MaxChars + 4);
    m_end = WriteFixed6(m_end, point.x);
    *m_end++ = ',';
    *m_end++ = ' ';
    m_end = WriteFixed6(m_end, point.y);
    *m_end++ = ',';
    *m_end++ = ' ';
    m_end = WriteFixed6(m_end, point.z);
    return *this;
}

bool IsFinite(const Point3& point) {
    return std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z);
}

IncludeSink::IncludeSink(AtomicFile& file, Progress progress, std::uint64_t totalCells)
    : m_file(file), m_progress(std::move(progress)), m_totalCells(totalCells) {}

void IncludeSink::Text(std::string_view text) { m_file.Write(text); }

ElementLine& IncludeSink::Begin() {
    m_line.Clear();
    return m_line;
}

void IncludeSink::Emit() {
    m_file.Write(m_line.View());
    ++m_elements;
}

void IncludeSink::CellDone() {
    ++m_cellsDone;
    if (m_cellsDone % kCellsPerReport == 0) Report();
}

void IncludeSink::Finish() { Report(); }

void IncludeSink::Report() {
    if (m_progress && !m_progress(m_cellsDone, m_totalCells)) throw WriteCancelled();
}
