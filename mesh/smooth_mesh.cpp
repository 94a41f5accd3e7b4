#include "mesh/smooth_mesh.h"

#include "mesh/writable.h"

#include <string_view>

namespace cupolith {

namespace {

// The grid neighbours of each corner, as stencil indices.
struct Neighbours {
    int previousRow;
    int previousColumn;
    int nextColumn;
    int nextRow;
};

// The steps from one stencil point to the next, in the order taken: u and v
// one step forward, U and V one step back.
constexpr std::string_view kStencilSteps[12] = {"", "u", "v", "U", "VV", "u", "uv", "v", "vU", "U", "VU", "V"};

constexpr Neighbours kNeighbours[4] = {
    {4, 11, 1, 3},
    {5, 0, 6, 2},
    {1, 3, 7, 8},
    {0, 10, 2, 9},
};

// (a - b) x (a - e); the products commute exactly, so the bits are those
// of the union's own component formulas.
Point3 EdgeCross(const Point3& a, const Point3& b, const Point3& e) { return Cross(Minus(a, b), Minus(a, e)); }

Point3 Sum(const Point3 (&products)[4]) {
    Point3 n;
    n.x = ((products[0].x + products[1].x) + products[3].x) + products[2].x;
    n.y = ((products[0].y + products[1].y) + products[3].y) + products[2].y;
    n.z = ((products[0].z + products[1].z) + products[3].z) + products[2].z;
    return n;
}

void FormatTriangle(TextChunk& out, const Point3 (&s)[12], const Point3 (&n)[4], int p, int q, int r) {
    if (!IsWritable(s[p]) || !IsWritable(s[q]) || !IsWritable(s[r])) {
        out.LeaveOut();
        return;
    }
    ElementLine line(out);
    if (IsWritableNormal(n[p]) && IsWritableNormal(n[q]) && IsWritableNormal(n[r])) {
        line.Text("smooth_triangle { <").Xyz(s[p]).Text(">, <").Xyz(n[p]);
        line.Text("> <").Xyz(s[q]).Text(">, <").Xyz(n[q]);
        line.Text(">\t<").Xyz(s[r]).Text(">, <").Xyz(n[r]).Text("> } \n");
    } else {
        line.Text("triangle { <").Xyz(s[p]).Text(">,<").Xyz(s[q]).Text(">, <").Xyz(s[r]).Text("> } \n");
    }
    line.Emit();
}

}  // namespace

void ComputeStencil(CDomeShape& shape, double u, double v, double du, double dv) {
    // One running position, stepped one grid step at a time, so that points
    // 0 to 3 come out bit for bit as ComputeCorners makes them.
    double U = u;
    double V = v;
    for (int k = 0; k < 12; ++k) {
        for (const char step : kStencilSteps[k]) {
            switch (step) {
                case 'u': U = U + du; break;
                case 'U': U = U - du; break;
                case 'v': V = V + dv; break;
                case 'V': V = V - dv; break;
            }
        }
        shape.GetPoint(U, V, shape.m_Stencil[k]);
    }
}

void CrossStencil(const CDomeShape& shape, int p, int q, int r, Point3& out) {
    out = EdgeCross(shape.m_Stencil[p], shape.m_Stencil[q], shape.m_Stencil[r]);
}

void SumNormal(CDomeShape& shape, const Point3 (&products)[4], int k) { shape.m_Normal[k] = Sum(products); }

Point3 StencilNormal(const Point3& here, const Point3& previousRow, const Point3& previousColumn,
                     const Point3& nextColumn, const Point3& nextRow) {
    const Point3 products[4] = {
        EdgeCross(here, previousRow, previousColumn),
        EdgeCross(here, nextColumn, previousRow),
        EdgeCross(here, nextRow, nextColumn),
        EdgeCross(here, previousColumn, nextRow),
    };
    return Sum(products);
}

void CornerNormals(const Point3 (&s)[12], Point3 (&normals)[4]) {
    for (int k = 0; k < 4; ++k) {
        const Neighbours& n = kNeighbours[k];
        normals[k] = StencilNormal(s[k], s[n.previousRow], s[n.previousColumn], s[n.nextColumn], s[n.nextRow]);
    }
}

void ComputeNormals(CDomeShape& shape) { CornerNormals(shape.m_Stencil, shape.m_Normal); }

void FormatSmoothCell(TextChunk& out, const Point3 (&stencil)[12], const Point3 (&normals)[4]) {
    FormatTriangle(out, stencil, normals, 0, 1, 2);
    FormatTriangle(out, stencil, normals, 2, 3, 0);
}

void WriteSmoothTriangle(const CDomeShape& shape, OrderedSink& file, int p, int q, int r) {
    TextChunk& chunk = file.Scratch();
    FormatTriangle(chunk, shape.m_Stencil, shape.m_Normal, p, q, r);
    file.Write(chunk);
}

void WriteSmoothCell(CDomeShape& shape, OrderedSink& file, double u, double v, double du, double dv) {
    ComputeStencil(shape, u, v, du, dv);
    ComputeNormals(shape);
    TextChunk& chunk = file.Scratch();
    FormatSmoothCell(chunk, shape.m_Stencil, shape.m_Normal);
    file.Write(chunk);
}

}  // namespace cupolith
