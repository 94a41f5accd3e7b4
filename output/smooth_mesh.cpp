#include "output/smooth_mesh.h"

#include <cmath>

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

}  // namespace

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
    const Point3& a = shape.m_Stencil[p];
    const Point3& b = shape.m_Stencil[q];
    const Point3& e = shape.m_Stencil[r];
    out.x = (a.y - b.y) * (a.z - e.z) - (a.z - b.z) * (a.y - e.y);
    out.y = (a.x - e.x) * (a.z - b.z) - (a.z - e.z) * (a.x - b.x);
    out.z = (a.x - b.x) * (a.y - e.y) - (a.y - b.y) * (a.x - e.x);
}

void SumNormal(CDomeShape& shape, const Point3 (&products)[4], int k) {
    Point3& n = shape.m_Normal[k];
    n.x = ((products[0].x + products[1].x) + products[3].x) + products[2].x;
    n.y = ((products[0].y + products[1].y) + products[3].y) + products[2].y;
    n.z = ((products[0].z + products[1].z) + products[3].z) + products[2].z;
}

void ComputeNormals(CDomeShape& shape) {
    for (int k = 0; k < 4; ++k) {
        const Neighbours& n = kNeighbours[k];
        Point3 products[4];
        CrossStencil(shape, k, n.previousRow, n.previousColumn, products[0]);
        CrossStencil(shape, k, n.nextColumn, n.previousRow, products[1]);
        CrossStencil(shape, k, n.nextRow, n.nextColumn, products[2]);
        CrossStencil(shape, k, n.previousColumn, n.nextRow, products[3]);
        SumNormal(shape, products, k);
    }
}

bool IsUsableNormal(const Point3& normal) {
    if (!IsFinite(normal)) return false;
    return std::fabs(normal.x) > 0.00001 || std::fabs(normal.y) > 0.00001 || std::fabs(normal.z) > 0.00001;
}

void WriteSmoothTriangle(const CDomeShape& shape, IncludeSink& file, int p, int q, int r) {
    const Point3* s = shape.m_Stencil;
    const Point3* n = shape.m_Normal;
    if (!IsFinite(s[p]) || !IsFinite(s[q]) || !IsFinite(s[r])) {
        file.LeaveOut();
        return;
    }
    ElementLine& line = file.Begin();
    if (IsUsableNormal(n[p]) && IsUsableNormal(n[q]) && IsUsableNormal(n[r])) {
        line.Text("smooth_triangle { <").Xyz(s[p]).Text(">, <").Xyz(n[p]);
        line.Text("> <").Xyz(s[q]).Text(">, <").Xyz(n[q]);
        line.Text(">\t<").Xyz(s[r]).Text(">, <").Xyz(n[r]).Text("> } \n");
    } else {
        line.Text("triangle { <").Xyz(s[p]).Text(">,<").Xyz(s[q]).Text(">, <").Xyz(s[r]).Text("> } \n");
    }
    file.Emit();
}

void WriteSmoothCell(CDomeShape& shape, IncludeSink& file, double u, double v, double du, double dv) {
    ComputeStencil(shape, u, v, du, dv);
    ComputeNormals(shape);
    WriteSmoothTriangle(shape, file, 0, 1, 2);
    WriteSmoothTriangle(shape, file, 2, 3, 0);
}
