#include "text/ordered_sink.h"

#include "io/byte_sink.h"

namespace cupolith {

namespace {

// Often enough for a progress bar to move smoothly, rare enough to cost
// nothing next to the cells themselves.
constexpr std::uint64_t kCellsPerReport = 4096;

}  // namespace

OrderedSink::OrderedSink(ByteSink& out, Progress progress, std::uint64_t totalCells)
    : m_out(out), m_progress(std::move(progress)), m_totalCells(totalCells), m_nextReport(kCellsPerReport) {}

void OrderedSink::Text(std::string_view text) { m_out.Write(text); }

void OrderedSink::Write(const TextChunk& chunk) {
    m_out.Write(chunk.View());
    m_elements += chunk.elements();
    m_leftOut += chunk.leftOut();
}

void OrderedSink::CellsDone(std::uint64_t cells) {
    m_cellsDone += cells;
    if (m_cellsDone < m_nextReport) return;
    m_nextReport = (m_cellsDone / kCellsPerReport + 1) * kCellsPerReport;
    Report();
}

void OrderedSink::Finish() { Report(); }

void OrderedSink::Report() {
    if (m_progress && !m_progress(m_cellsDone, m_totalCells)) throw WriteCancelled();
}

}  // namespace cupolith
