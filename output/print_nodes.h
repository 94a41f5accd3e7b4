// The nodes the printable meshes (the solid, the lattice) are built on:
// every distinct node of a grid once, with its unit normal. This is the one
// way those builders see the surface, so a better node mesh replaces the
// adapter below and nothing else.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "geometry/dome_shape.h"
#include "output/node_walk.h"

namespace cupolith {

struct PrintNode {
    Point3 position;
    Point3 normal;  // unit, pointing out of the surface's front side
};

// One column of nodes, from the apex (row 0) down to the rim (row rows).
using NodeColumn = std::span<const PrintNode>;
using ColumnVisit = std::function<void(std::uint32_t column, NodeColumn nodes)>;

// A node mesh on a column x row grid: `columns` distinct columns, each of
// rows + 1 nodes. The seam is closed (after the last column comes column 0
// again) and the apex is shared (row 0 is the same node in every column).
class PrintNodeSource {
public:
    virtual ~PrintNodeSource() = default;
    virtual std::uint32_t columns() const = 0;
    virtual std::uint32_t rows() const = 0;
    // Hands columns 0 .. columns - 1 over in order, as often as asked. With
    // `normals` false the normals are left zero: a quicker pass for counts.
    virtual void Walk(bool normals, const ColumnVisit& visit) = 0;
};

// The nodes straight from the surface: P(i du, j dv) with NodeNormal's
// estimate, the seam's second copy and every column's top node but the
// first left out (they are the same points, up to rounding).
class GridNodeSource : public PrintNodeSource {
public:
    GridNodeSource(const CDomeShape& shape, const NodeGrid& grid) : m_shape(shape), m_grid(grid) {}
    std::uint32_t columns() const override { return m_grid.columns; }
    std::uint32_t rows() const override { return m_grid.rows; }
    void Walk(bool normals, const ColumnVisit& visit) override;

private:
    void WalkPositions(const ColumnVisit& visit);
    void WalkWithNormals(const ColumnVisit& visit);

    const CDomeShape& m_shape;
    NodeGrid m_grid;
    std::vector<PrintNode> m_column;
};

// Every pair of neighbouring columns, the seam's pair (last, 0) included,
// while holding only the first and the previous column: `column` sees each
// column as it comes, then `pair` the pair that ends there.
using ColumnPairVisit = std::function<void(std::uint32_t left, NodeColumn leftNodes, NodeColumn rightNodes)>;
void WalkColumnPairs(PrintNodeSource& source, bool normals, const ColumnVisit& column, const ColumnPairVisit& pair);

}  // namespace cupolith
