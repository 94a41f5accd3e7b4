// The nodes of a face grid one at a time, each with the nodes around it:
// what a writer of shared vertices (mesh2, OBJ) needs to write a node's
// position and normal and the faces and lines of the cell that starts
// there. Only three rows of a few columns are held, whatever the grid.
//
// A node is P(i du, j dv) straight from GetPoint. The union's corners are
// evaluated at sums instead (u + du, v + dv), so a node may differ from the
// union's corner in the last bits; at six decimals that almost never shows.
#pragma once

#include <cstdint>

#include "geometry/dome_shape.h"
#include "geometry/point_math.h"

namespace cupolith {

struct NodeGrid {
    std::uint32_t columns;  // cells around; nodes run from column 0 to `columns`
    std::uint32_t rows;     // cells from the top; nodes from row 0 to `rows`
    double du;
    double dv;
};

// A node and its neighbours; a neighbour beyond the grid is null.
struct NodeView {
    std::uint32_t i;
    std::uint32_t j;
    const Point3* here;       // node (i, j)
    const Point3* right;      // node (i + 1, j); null in the last column
    const Point3* down;       // node (i, j + 1); null on the last row
    const Point3* rightDown;  // node (i + 1, j + 1)
    // The neighbourhood of the normal, [column - 1 .. + 1][row - 1 .. + 1].
    // The columns wrap round the seam, and the seam's second copy (column
    // `columns`) takes column 0's neighbourhood, so both copies get one
    // normal. Rows never wrap: outside them a shape may have no value.
    const Point3* around[3][3];
};

// The row position j dv, with row 0 at exactly 0 even when dv is infinite.
double RowPosition(std::uint32_t j, double dv);
double ColumnPosition(std::uint32_t i, double du);

// The three rows j - 1, j, j + 1 of one column, rolled down the column.
class ColumnRows {
public:
    void Start(const CDomeShape& shape, std::uint32_t column, const NodeGrid& grid);
    void MoveTo(std::uint32_t j);  // to the next row, j = previous + 1
    const Point3* Row(int offset) const { return m_has[offset + 1] ? &m_point[offset + 1] : nullptr; }
    std::uint32_t column() const { return m_column; }

private:
    void Evaluate(std::uint32_t j, int slot);

    const CDomeShape* m_shape = nullptr;
    std::uint32_t m_column = 0;
    std::uint32_t m_rows = 0;
    double m_u = 0;
    double m_dv = 0;
    Point3 m_point[3]{};
    bool m_has[3]{};
};

// Visits every node, column by column from u = 0 and in each column from the
// top (row 0) to the rim, for a grid of at least one column.
class NodeWalk {
public:
    NodeWalk(const CDomeShape& shape, const NodeGrid& grid) : m_shape(shape), m_grid(grid) {}

    template <typename Visit>
    void Walk(Visit&& visit) {
        for (std::uint32_t i = 0; i <= m_grid.columns; ++i) {
            StartColumn(i);
            for (std::uint32_t j = 0; j <= m_grid.rows; ++j) {
                if (j > 0) MoveTo(j);
                visit(View(i, j));
            }
        }
    }

private:
    void StartColumn(std::uint32_t i);
    void MoveTo(std::uint32_t j);
    NodeView View(std::uint32_t i, std::uint32_t j) const;

    const CDomeShape& m_shape;
    NodeGrid m_grid;
    // The normal's three columns, and the seam copy's own column.
    ColumnRows m_previous;
    ColumnRows m_centre;
    ColumnRows m_next;
    ColumnRows m_seam;
    bool m_atSeam = false;
};

// The unit normal of a node, pointing the way the union's normals point
// (out of the dome for the catalogue's shapes): the sum of the cross
// products of the edges that meet at the node, over the neighbours there
// are, normalised. Where they give no direction (a pole, where a row meets
// in one point) it is the vertical axis, on the side the faces there face.
Point3 NodeNormal(const NodeView& node);

// One of a cell's two triangles: the node indices of its corners (counted
// from 0, column by column, rows + 1 nodes a column) and the corners.
struct CellTriangle {
    std::uint64_t index[3];
    const Point3* corner[3];
    bool finite() const { return IsFinite(*corner[0]) && IsFinite(*corner[1]) && IsFinite(*corner[2]); }
};

// The triangles of the cell that starts at `node` (not in the last column
// or row): the union's corners 0 1 2 and 2 3 0, or turned round (0 2 1 and
// 2 0 3) for a frame of the other handedness.
void CellTriangles(const NodeView& node, const NodeGrid& grid, bool turned, CellTriangle (&out)[2]);

// True when the triangle through a, b and c has no area: two corners equal
// or all three on one line, exactly.
bool IsDegenerate(const Point3& a, const Point3& b, const Point3& c);

}  // namespace cupolith
