// The print builds' nodes, evaluated a chunk at a time on any thread: the
// same nodes however the columns are cut, and the same rows seen as one
// point. A chunk numbers its nodes on its own, so the numbers differ from
// cut to cut; what must not differ is which nodes are missing and which
// share column 0's number.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <thread>
#include <vector>

#include "mesh/grid_counts.h"
#include "mesh/print_nodes.h"
#include "tests/support/print_shapes.h"

using namespace cupolith;

namespace {

bool SameBits(const Point3& a, const Point3& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Each column of the grid once, with its nodes as one chunk of them all gives.
std::vector<std::vector<PrintNode>> WholeGrid(const PrintNodes& nodes) {
    const std::shared_ptr<ColumnChunk> all = nodes.Chunk(0, 0, nodes.columns());
    nodes.Fill(*all);
    std::vector<std::vector<PrintNode>> columns;
    for (std::uint32_t i = 0; i < nodes.columns(); ++i) {
        const NodeColumn column = all->Column(i);
        columns.emplace_back(column.begin(), column.end());
    }
    return columns;
}

// The chunk's columns, the one before them included, against the whole grid's.
void ExpectLikeTheWholeGrid(const ColumnChunk& chunk, const std::vector<std::vector<PrintNode>>& whole) {
    const NodeColumn zero = chunk.Zero();
    const std::vector<PrintNode>& wholeZero = whole[0];
    ASSERT_EQ(zero.size(), wholeZero.size());
    for (std::uint32_t i = chunk.first > 0 ? chunk.first - 1 : 0; i < chunk.first + chunk.count; ++i) {
        const NodeColumn column = chunk.Column(i);
        ASSERT_EQ(column.size(), whole[i].size());
        for (std::size_t j = 0; j < column.size(); ++j) {
            const PrintNode& node = column[j];
            const PrintNode& expected = whole[i][j];
            const bool same = SameBits(node.position, expected.position) && SameBits(node.normal, expected.normal) &&
                              (node.id == kNoVertex) == (expected.id == kNoVertex) &&
                              (node.id == zero[j].id) == (expected.id == wholeZero[j].id);
            ASSERT_TRUE(same) << "column " << i << ", row " << j;
        }
    }
    // Apart from the rows that are one point, no two nodes of a chunk share
    // a number, nor one of column 0's.
    std::vector<std::uint64_t> zeroIds;
    for (const PrintNode& z : zero) zeroIds.push_back(z.id);
    std::sort(zeroIds.begin(), zeroIds.end());
    std::vector<std::uint64_t> own;
    for (std::uint32_t i = chunk.first > 0 ? chunk.first - 1 : 1; i < chunk.first + chunk.count; ++i)
        for (std::size_t j = 0; j < zero.size(); ++j) {
            const std::uint64_t id = chunk.Column(i)[j].id;
            if (id == kNoVertex || id == zero[j].id) continue;
            ASSERT_FALSE(std::binary_search(zeroIds.begin(), zeroIds.end(), id)) << "column " << i << ", row " << j;
            own.push_back(id);
        }
    std::sort(own.begin(), own.end());
    EXPECT_EQ(std::adjacent_find(own.begin(), own.end()), own.end());
}

class PrintNodesCase : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintNodesCase, EveryCutOfTheColumnsGivesTheSameNodes) {
    const CDomeShape shape = MakePrintShape(GetParam());
    const FaceGrid grid = FaceGridOf(shape);
    if (grid.columns == 0 || grid.rows == 0) GTEST_SKIP() << "no face grid";
    for (bool normals : {false, true}) {
        SCOPED_TRACE(normals ? "with normals" : "without normals");
        const PrintNodes nodes(shape, NodeGridOf(grid), normals);
        const std::vector<std::vector<PrintNode>> whole = WholeGrid(nodes);
        for (std::uint32_t perChunk : {1u, 2u, 3u, 7u}) {
            SCOPED_TRACE(std::to_string(perChunk) + " columns a chunk");
            // Filled on threads of their own, as the builds fill them, and
            // from the last to the first.
            std::vector<std::shared_ptr<ColumnChunk>> chunks;
            for (std::uint32_t first = 0, index = 0; first < nodes.columns(); first += perChunk, ++index)
                chunks.push_back(nodes.Chunk(index, first, std::min(perChunk, nodes.columns() - first)));
            std::vector<std::thread> threads;
            for (auto it = chunks.rbegin(); it != chunks.rend(); ++it)
                threads.emplace_back([&nodes, chunk = *it] { nodes.Fill(*chunk); });
            for (std::thread& thread : threads) thread.join();
            for (const auto& chunk : chunks) ExpectLikeTheWholeGrid(*chunk, whole);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Shapes, PrintNodesCase, testing::ValuesIn(PrintCases()),
                         [](const auto& info) { return TestNameOf(info.param); });

}  // namespace
