// The smooth face mesh: each cell as two smooth triangles whose corner
// normals are estimated from a twelve-point stencil around the cell.
#pragma once

#include "geometry/dome_shape.h"
#include "geometry/point_math.h"
#include "text/ordered_sink.h"
#include "text/text_chunk.h"

namespace cupolith {

// The cell's four corners (points 0 to 3, as ComputeCorners gives them)
// and their eight grid neighbours into m_Stencil.
void ComputeStencil(CDomeShape& shape, double u, double v, double du, double dv);

// (S[p] - S[q]) x (S[p] - S[r]) of the stencil points S.
void CrossStencil(const CDomeShape& shape, int p, int q, int r, Point3& out);

// m_Normal[k] = ((products[0] + products[1]) + products[3]) + products[2].
void SumNormal(CDomeShape& shape, const Point3 (&products)[4], int k);

// The four corner normals of the stencil into m_Normal.
void ComputeNormals(CDomeShape& shape);

// The union's normal at `here` from its four grid neighbours, unnormalised:
// the four cross products, summed in the union's order.
Point3 StencilNormal(const Point3& here, const Point3& previousRow, const Point3& previousColumn,
                     const Point3& nextColumn, const Point3& nextRow);

// The same for any twelve stencil points, with the same operations in the
// same order, so the normals have the same bits.
void CornerNormals(const Point3 (&stencil)[12], Point3 (&normals)[4]);

// The triangle through corners p, q, r: smooth when all three normals are
// usable, plain otherwise; left out, counted, when a corner is not finite.
void WriteSmoothTriangle(const CDomeShape& shape, OrderedSink& file, int p, int q, int r);

// One cell of the smooth face mesh: stencil, normals, two triangles.
void WriteSmoothCell(CDomeShape& shape, OrderedSink& file, double u, double v, double du, double dv);

// The two triangle lines of a cell from its stencil and corner normals.
void FormatSmoothCell(TextChunk& out, const Point3 (&stencil)[12], const Point3 (&normals)[4]);

}  // namespace cupolith
