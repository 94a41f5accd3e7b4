// Shapes that take the node-mesh writers through every place where the walk
// of the grid is more than one vertex per node: nodes without a value, a
// top and a rim that close to one point, the seam, window profiles that
// jump, the wire frame on the face grid and on a grid of its own, grids of
// one column or one row, and grids wide or tall enough to be cut into many
// pieces.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/catalogue.h"
#include "geometry/dome_shape.h"
#include "tests/support/include_test_support.h"

namespace cupolith {

struct NamedShape {
    std::string name;
    CDomeShape shape;
};

namespace mesh_shapes {

// Row 32 of 64 lies at v = 0.5 exactly.
inline double NoValueAtHalf(double v) { return v == 0.5 ? std::nan("") : 1.0; }
inline double PinchedAtHalf(double v) { return std::fabs(v - 0.5) * 2; }
// Closes to one point at the top and at the rim.
inline double ClosingAtRim(double v) { return 4 * v * (1 - v); }

inline int WindowNamed(const char* label) { return *CatalogueIndex(Catalogue::Window, label); }
inline int BaseNamed(const char* label) { return *CatalogueIndex(Catalogue::Base, label); }

}  // namespace mesh_shapes

// Every shape has the wire frame and the smooth faces it says; the flaws are
// put in after SelectFunctions, as the writers leave the slots alone.
inline std::vector<NamedShape> NodeMeshShapes() {
    using namespace mesh_shapes;
    std::vector<NamedShape> shapes;
    auto add = [&](const std::string& name, auto&& change) {
        CDomeShape shape;
        SetGrid(shape, 5, 6, 1, 5, 1);
        shape.m_Smooth = 1;
        shape.m_Height = 0.3;
        shape.m_Twist = 30;
        change(shape);
        shapes.push_back({name, shape});
    };
    add("default", [](CDomeShape&) {});
    add("flat", [](CDomeShape& s) { s.m_Smooth = 0; });
    add("etoile with diagonals", [](CDomeShape& s) {
        SetGrid(s, 5, 20, 1, 30, 1);
        s.m_BaseIndex = BaseNamed("Etoile");
        s.m_MainDiagonal = 1.0;
        s.m_SecondaryDiagonal = 1.0;
        s.SelectFunctions();
    });
    add("no value at the waist", [](CDomeShape& s) {
        SetGrid(s, 5, 15, 1, 32, 1);
        s.SelectFunctions();
        s.m_pSlopeRadius = NoValueAtHalf;
    });
    add("pinched waist, flat", [](CDomeShape& s) {
        SetGrid(s, 5, 15, 1, 32, 1);
        s.m_Smooth = 0;
        s.SelectFunctions();
        s.m_pSlopeRadius = PinchedAtHalf;
    });
    add("rim closes", [](CDomeShape& s) {
        SetGrid(s, 4, 5, 1, 8, 1);
        s.SelectFunctions();
        s.m_pSlopeRadius = ClosingAtRim;
    });
    add("nothing finite", [](CDomeShape& s) {
        s.m_WindowIndex = 3;
        s.m_PerSide = 0;  // the window divides by zero everywhere
        s.SelectFunctions();
    });
    for (const char* window : {"Scie", "Carree", "Etage", "Carree decalee"})
        add(std::string("window ") + window, [window](CDomeShape& s) {
            SetGrid(s, 5, 12, 1, 6, 1);
            s.m_WindowIndex = WindowNamed(window);
            s.m_PerSide = 2;
            s.SelectFunctions();
        });
    add("pan coupe", [](CDomeShape& s) {
        SetGrid(s, 6, 10, 1, 6, 1);
        s.m_BaseIndex = BaseNamed("Pan Coupe");
        s.m_Parameter = 0.5;
        s.SelectFunctions();
    });
    add("wire on its own grid", [](CDomeShape& s) {
        s.m_Meridian = 7;
        s.m_Parallel = 9;
        s.m_MainDiagonal = 1.0;
    });
    add("wire alone", [](CDomeShape& s) {
        s.m_Face = 0;
        s.m_SecondaryDiagonal = 1.0;
    });
    add("wire without rows", [](CDomeShape& s) {
        s.m_Face = 0;
        s.m_MainParallel = 0;
    });
    add("faces alone", [](CDomeShape& s) { s.m_Wire = 0; });
    add("one column", [](CDomeShape& s) { SetGrid(s, 1, 1, 0, 6, 0); });
    add("one row", [](CDomeShape& s) { SetGrid(s, 5, 4, 1, 1, 0); });
    add("one cell", [](CDomeShape& s) { SetGrid(s, 1, 1, 0, 1, 0); });
    add("wide", [](CDomeShape& s) { SetGrid(s, 5, 200, 1, 2, 0); });
    add("tall", [](CDomeShape& s) { SetGrid(s, 3, 2, 0, 1500, 1); });
    return shapes;
}

}  // namespace cupolith
