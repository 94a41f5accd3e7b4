// The nodes the printable meshes (the solid, the lattice) are built on:
// every distinct node of a grid once, with its unit normal. This is the one
// way those builders see the surface.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "geometry/dome_shape.h"
#include "output/node_mesh.h"
#include "output/ordered_sink.h"

namespace cupolith {

struct PrintNode {
    Point3 position;  // not finite where the surface has no writable point
    Point3 normal;    // unit, pointing out of the surface's front side
    // The node's vertex: equal in every column for a row whose nodes are one
    // point (the apex, a rim that closes); kNoVertex where not finite.
    std::uint64_t id;
};

// One column of nodes, from the top (row 0) down to the rim (row rows).
using NodeColumn = std::span<const PrintNode>;
using ColumnVisit = std::function<void(std::uint32_t column, NodeColumn nodes)>;

// A node mesh on a column x row grid: `columns` distinct columns, each of
// rows + 1 nodes, the seam closed (after the last column comes column 0
// again).
class PrintNodeSource {
public:
    virtual ~PrintNodeSource() = default;
    virtual std::uint32_t columns() const = 0;
    virtual std::uint32_t rows() const = 0;
    // Hands columns 0 .. columns - 1 over in order, as often as asked. With
    // `normals` false the normals are left zero: a quicker pass for counts.
    virtual void Walk(bool normals, const ColumnVisit& visit) = 0;
};

// The face grid's shared-vertex node mesh (WalkNodeMesh, the union's
// normals) as columns; its cells are counted done in `sink` on every walk.
class NodeMeshSource : public PrintNodeSource {
public:
    NodeMeshSource(const CDomeShape& shape, const NodeGrid& grid, OrderedSink& sink)
        : m_shape(shape), m_grid(grid), m_sink(sink) {}
    std::uint32_t columns() const override { return m_grid.columns; }
    std::uint32_t rows() const override { return m_grid.rows; }
    void Walk(bool normals, const ColumnVisit& visit) override;

private:
    const CDomeShape& m_shape;
    NodeGrid m_grid;
    OrderedSink& m_sink;
};

// Every pair of neighbouring columns, the seam's pair (last, 0) included,
// while holding only the first and the previous column: `column` sees each
// column as it comes, then `pair` the pair that ends there.
using ColumnPairVisit = std::function<void(std::uint32_t left, NodeColumn leftNodes, NodeColumn rightNodes)>;
void WalkColumnPairs(PrintNodeSource& source, bool normals, const ColumnVisit& column, const ColumnPairVisit& pair);

}  // namespace cupolith
