// The nodes the printable meshes (the solid, the lattice) are built on:
// every distinct node of a grid once, with its unit normal. This is the one
// way those builders see the surface.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "geometry/dome_shape.h"
#include "mesh/node_mesh.h"
#include "mesh/print_mesh.h"

namespace cupolith {

struct PrintNode {
    Point3 position;  // not finite where the surface has no writable point
    Point3 normal;    // unit, pointing out of the surface's front side
    // Who the node is: the same in every column for a row whose nodes are
    // one point (the apex, a rim that closes), else unlike any other node of
    // its chunk and of column 0; kNoVertex where not finite.
    std::uint64_t id;
};

// One column of nodes, from the top (row 0) down to the rim (row rows).
using NodeColumn = std::span<const PrintNode>;

// A run of neighbouring columns, to be built apart from the others: its own
// columns, the one before them (for the cells between), and column 0 (for
// the seam and the nodes every column shares).
struct ColumnChunk {
    std::uint32_t index;    // chunks numbered from 0 in the order of the columns
    std::uint32_t first;    // its first column
    std::uint32_t count;    // its columns
    std::uint32_t columns;  // of the whole grid
    std::uint32_t rows;
    std::vector<PrintNode> nodes;                        // column first - 1 if first > 0, then its own
    std::shared_ptr<const std::vector<PrintNode>> zero;  // column 0
    bool rimOnePoint = false;                            // the rim row's nodes are one point

    // Column i, from first - 1 (when first > 0) to first + count - 1.
    NodeColumn Column(std::uint32_t i) const {
        const std::size_t height = std::size_t{rows} + 1;
        const std::size_t at = first > 0 ? i - (first - 1) : i;
        return NodeColumn(nodes).subspan(at * height, height);
    }
    NodeColumn Zero() const { return *zero; }
    bool Last() const { return first + count == columns; }
};

// Whether a print format's numbers hold a coordinate of the print frame
// (formats/held_numbers.h). A rule holds every number nearer 0 than one it
// holds.
using NumberRule = bool (*)(double);

// The nodes a print format holds: each coordinate of any point within
// `reach` (dome units: the wall, a rod's or a joint's radius) of the node,
// in the print frame, is a number the format's rule holds, with room for
// the rounding of the vertices built there. Without a rule, every writable
// node.
struct HeldNodes {
    NumberRule holds = nullptr;
    PrintSpace space;
    double reach = 0;

    bool Holds(const Point3& node) const;
};

// Columns per chunk: about `cells` cells, at least one column. The chunks
// should keep several threads busy, their copies of the nodes stay small,
// and each chunk's mesh fill only a few pieces.
std::uint32_t ColumnsPerChunk(std::uint32_t rows, std::uint32_t cells);

// The face grid's shared-vertex node mesh (the union's normals, as
// WalkNodeMesh gives it), a chunk of columns at a time: column 0 is found
// once, on the caller's thread; each chunk's nodes are evaluated by
// whichever thread fills it, any number at once. A grid has at least one
// column.
class PrintNodes {
public:
    // With `normals` false the normals are left zero: quicker, for counts.
    // A node `held` refuses is left out as one that is not finite is.
    PrintNodes(const CDomeShape& shape, const NodeGrid& grid, bool normals, const HeldNodes& held = {});

    std::uint32_t columns() const { return m_grid.columns; }
    std::uint32_t rows() const { return m_grid.rows; }

    // Chunk `index`, columns [first, first + count), its nodes not filled.
    std::shared_ptr<ColumnChunk> Chunk(std::uint32_t index, std::uint32_t first, std::uint32_t count) const;
    // Evaluates the chunk's nodes: the column before it (when first > 0),
    // then its own, into the room `chunk.nodes` has. Any thread.
    void Fill(ColumnChunk& chunk) const;

private:
    std::size_t Height() const { return std::size_t{m_grid.rows} + 1; }

    NodeGrid m_grid;
    NodeColumns m_columns;
    HeldNodes m_held;
    std::shared_ptr<const std::vector<PrintNode>> m_zero;
    bool m_rimOnePoint = false;
};

}  // namespace cupolith
