/*
 * Keeps two neighbouring columns of grid nodes in buffers that trade places as a walk steps across
 * the grid, so one evaluation serves the cells on both sides of a column. Load fills the current
 * buffers and Shift turns them into the previous ones. The CellColumn views only point into these
 * buffers, so a later Load can overwrite what they show.
 */
#include "mesh/node_walk/column_nodes.h"

#include <utility>

#include "mesh/node_walk/walk_start.h"

namespace cupolith::node_walk {

namespace {

GridSampler CornerSampler(const CDomeShape& shape, const NodeGrid& grid, const RowTable* corners) {
    if (corners) return GridSampler(shape, *corners, grid.du, RowStepOf(grid), SampleSet::Corners);
    return GridSampler(shape, grid.rows, grid.du, RowStepOf(grid), SampleSet::Corners);
}

}  // namespace

// Without a judge rule the judged buffers stay empty, and the views pass the nodes themselves as
// judged.
ColumnNodes::ColumnNodes(const CDomeShape& shape, const NodeGrid& grid, const RowTable* corners, JudgeRule judge)
    : m_rows(grid.rows),
      m_sampler(CornerSampler(shape, grid, corners)),
      m_judge(judge),
      m_previous(std::size_t{grid.rows} + 1),
      m_current(std::size_t{grid.rows} + 1),
      m_previousJudged(judge ? std::size_t{grid.rows} + 1 : 0),
      m_currentJudged(judge ? std::size_t{grid.rows} + 1 : 0) {}

void ColumnNodes::Evaluate(std::uint32_t column, std::vector<Point3>& out) {
    m_sampler.BeginColumn(column);
    Point3* node = out.data();
    for (std::uint32_t j = 0; j <= m_rows; ++j) node[j] = m_sampler.Node(j);
}

void ColumnNodes::Load(std::uint32_t column) {
    Evaluate(column, m_current);
    Judge(m_current, m_currentJudged);
}

// Afterwards the current buffers hold the older column, stale until Load refills them.
void ColumnNodes::Shift() {
    std::swap(m_previous, m_current);
    std::swap(m_previousJudged, m_currentJudged);
}

CellColumn ColumnNodes::Previous(const std::vector<std::uint64_t>& index) const {
    return {index.data(), m_previous.data(), JudgedOf(m_previous, m_previousJudged)};
}

CellColumn ColumnNodes::Current(const std::vector<std::uint64_t>& index) const {
    return {index.data(), m_current.data(), JudgedOf(m_current, m_currentJudged)};
}

CellColumn ColumnNodes::Seam(const std::vector<Point3>& firstPosition, const std::vector<std::uint64_t>& index) {
    // Overwrites the current judged buffer, so Shift must come first to keep the last column's.
    Judge(firstPosition, m_currentJudged);
    return {index.data(), firstPosition.data(), JudgedOf(firstPosition, m_currentJudged)};
}

void ColumnNodes::Judge(const std::vector<Point3>& nodes, std::vector<Point3>& judged) const {
    if (!m_judge) return;
    for (std::uint32_t j = 0; j <= m_rows; ++j) judged[j] = m_judge(nodes[j]);
}

}  // namespace cupolith::node_walk
