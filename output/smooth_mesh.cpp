/*
 * Writes a grid cell as two triangles with smooth shading where possible. The surface is sampled
 * at the cell's four corners and eight points around them, each corner's normal is summed from the
 * cross products with its neighbours, and the text is formatted from both. The Write functions
 * work through the shape's m_Stencil and m_Normal, so the stencil must be filled before the
 * normals, and both before any output.
 */
#include "output/smooth_mesh.h"

#include <cmath>

namespace cupolith {

namespace {

// The grid neighbours of each corner, as stencil indices.
struct Neighbours {
    int previousRow;
    int previousColumn;
    int nextColumn;
    int nextRow;
};

constexpr Neighbours kNeighbours[4] = {
    {4, 11, 1, 3},
    {5, 0, 6, 2},
    {1, 3, 7, 8},
    {0, 10, 2, 9},
};

// (a - b) x (a - e), whose length is twice the triangle's area. Larger neighbouring triangles thus
// weigh more in the sum, and one without area adds nothing.
Point3 Cross(const Point3& a, const Point3& b, const Point3& e) {
    Point3 out;
    out.x = (a.y - b.y) * (a.z - e.z) - (a.z - b.z) * (a.y - e.y);
    out.y = (a.x - e.x) * (a.z - b.z) - (a.z - e.z) * (a.x - b.x);
    out.z = (a.x - b.x) * (a.y - e.y) - (a.y - b.y) * (a.x - e.x);
    return out;
}

// Adds in the order 0, 1, 3, 2. Floating-point sums depend on order, so changing it can alter the
// last digits written.
Point3 Sum(const Point3 (&products)[4]) {
    Point3 n;
    n.x = ((products[0].x + products[1].x) + products[3].x) + products[2].x;
    n.y = ((products[0].y + products[1].y) + products[3].y) + products[2].y;
    n.z = ((products[0].z + products[1].z) + products[3].z) + products[2].z;
    return n;
}

void FormatTriangle(TextChunk& out, const Point3 (&s)[12], const Point3 (&n)[4], int p, int q, int r) {
    if (!IsFinite(s[p]) || !IsFinite(s[q]) || !IsFinite(s[r])) {
        out.LeaveOut();
        return;
    }
    ElementLine line(out);
    // One unusable normal makes the whole triangle flat; a bad point outside the corners therefore
    // costs the shading, not the triangle.
    if (IsUsableNormal(n[p]) && IsUsableNormal(n[q]) && IsUsableNormal(n[r])) {
        line.Text("smooth_triangle { <").Xyz(s[p]).Text(">, <").Xyz(n[p]);
        line.Text("> <").Xyz(s[q]).Text(">, <").Xyz(n[q]);
        line.Text(">\t<").Xyz(s[r]).Text(">, <").Xyz(n[r]).Text("> } \n");
    } else {
        line.Text("triangle { <").Xyz(s[p]).Text(">,<").Xyz(s[q]).Text(">, <").Xyz(s[r]).Text("> } \n");
    }
    line.Emit();
}

}  // namespace

// In steps of (du, dv) from (u, v), points 0 to 3 are (0,0), (1,0), (1,1), (0,1); 4 and 5 lie at v
// step -1, 6 and 7 at u step 2, 8 and 9 at v step 2, 10 and 11 at u step -1. kNeighbours relies on
// this numbering.
void ComputeStencil(CDomeShape& shape, double u, double v, double du, double dv) {
    // One running position, stepped one grid step at a time, so that points
    // 0 to 3 come out bit for bit as ComputeCorners makes them.
    Point3* s = shape.m_Stencil;
    double U = u;
    double V = v;
    shape.GetPoint(U, V, s[0]);
    U = U + du;
    shape.GetPoint(U, V, s[1]);
    V = V + dv;
    shape.GetPoint(U, V, s[2]);
    U = U - du;
    shape.GetPoint(U, V, s[3]);
    V = V - dv;
    V = V - dv;
    shape.GetPoint(U, V, s[4]);
    U = U + du;
    shape.GetPoint(U, V, s[5]);
    U = U + du;
    V = V + dv;
    shape.GetPoint(U, V, s[6]);
    V = V + dv;
    shape.GetPoint(U, V, s[7]);
    V = V + dv;
    U = U - du;
    shape.GetPoint(U, V, s[8]);
    U = U - du;
    shape.GetPoint(U, V, s[9]);
    V = V - dv;
    U = U - du;
    shape.GetPoint(U, V, s[10]);
    V = V - dv;
    shape.GetPoint(U, V, s[11]);
}

void CrossStencil(const CDomeShape& shape, int p, int q, int r, Point3& out) {
    out = Cross(shape.m_Stencil[p], shape.m_Stencil[q], shape.m_Stencil[r]);
}

void SumNormal(CDomeShape& shape, const Point3 (&products)[4], int k) { shape.m_Normal[k] = Sum(products); }

// The argument order gives all four products the same sense; swapping two in one call would make
// it cancel the others.
void CornerNormals(const Point3 (&s)[12], Point3 (&normals)[4]) {
    for (int k = 0; k < 4; ++k) {
        const Neighbours& n = kNeighbours[k];
        const Point3 products[4] = {
            Cross(s[k], s[n.previousRow], s[n.previousColumn]),
            Cross(s[k], s[n.nextColumn], s[n.previousRow]),
            Cross(s[k], s[n.nextRow], s[n.nextColumn]),
            Cross(s[k], s[n.previousColumn], s[n.nextRow]),
        };
        normals[k] = Sum(products);
    }
}

void ComputeNormals(CDomeShape& shape) { CornerNormals(shape.m_Stencil, shape.m_Normal); }

// The sums are not normalised, so cell size matters: a flat square cell of side 0.001 gives at
// most 4 x 0.000001 = 0.000004 and is drawn without smoothing.
bool IsUsableNormal(const Point3& normal) {
    if (!IsFinite(normal)) return false;
    return std::fabs(normal.x) > 0.00001 || std::fabs(normal.y) > 0.00001 || std::fabs(normal.z) > 0.00001;
}

// The triangles share the diagonal 0-2: a corner 1 that is not finite loses only the first, a
// corner 0 or 2 loses both.
void FormatSmoothCell(TextChunk& out, const Point3 (&stencil)[12], const Point3 (&normals)[4]) {
    FormatTriangle(out, stencil, normals, 0, 1, 2);
    FormatTriangle(out, stencil, normals, 2, 3, 0);
}

// Uses the stencil and normals last stored in the shape; p, q and r must be corners 0 to 3, as
// only those have normals.
void WriteSmoothTriangle(const CDomeShape& shape, IncludeSink& file, int p, int q, int r) {
    TextChunk& chunk = file.Scratch();
    FormatTriangle(chunk, shape.m_Stencil, shape.m_Normal, p, q, r);
    file.Write(chunk);
}

void WriteSmoothCell(CDomeShape& shape, IncludeSink& file, double u, double v, double du, double dv) {
    ComputeStencil(shape, u, v, du, dv);
    ComputeNormals(shape);
    TextChunk& chunk = file.Scratch();
    FormatSmoothCell(chunk, shape.m_Stencil, shape.m_Normal);
    file.Write(chunk);
}

}  // namespace cupolith
