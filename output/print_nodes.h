// The nodes the printable meshes (the solid, the lattice) are built on:
// every distinct node of a grid once, with its unit normal. This is the one
// way those builders see the surface.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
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

// A run of neighbouring columns cut from a walk, to be built apart from the
// others: its own columns, the one before them (for the cells between), and
// column 0 (for the seam and the nodes every column shares).
struct ColumnChunk {
    std::uint32_t index;    // chunks numbered from 0 in the order of the columns
    std::uint32_t first;    // its first column
    std::uint32_t count;    // its columns
    std::uint32_t columns;  // of the whole grid
    std::uint32_t rows;
    std::vector<PrintNode> nodes;                        // column first - 1 if first > 0, then its own
    std::shared_ptr<const std::vector<PrintNode>> zero;  // column 0

    // Column i, from first - 1 (when first > 0) to first + count - 1.
    NodeColumn Column(std::uint32_t i) const {
        const std::size_t height = std::size_t{rows} + 1;
        const std::size_t at = first > 0 ? i - (first - 1) : i;
        return NodeColumn(nodes).subspan(at * height, height);
    }
    NodeColumn Zero() const { return *zero; }
    bool Last() const { return first + count == columns; }
};

// Columns per chunk: about `cells` cells, at least one column. The chunks
// should keep several threads busy, their copies of the nodes stay small,
// and each chunk's mesh fill only a few pieces.
std::uint32_t ColumnsPerChunk(std::uint32_t rows, std::uint32_t cells);

// Hands over the source's columns in chunks of ColumnsPerChunk(rows,
// cellsPerChunk) columns, in order, each ready for another thread.
using ChunkVisit = std::function<void(std::shared_ptr<const ColumnChunk> chunk)>;
void WalkColumnChunks(PrintNodeSource& source, bool normals, std::uint32_t cellsPerChunk, const ChunkVisit& visit);

}  // namespace cupolith
