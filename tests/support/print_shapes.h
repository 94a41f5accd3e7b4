// Shapes that put something at every edge of the print builds' chunks of
// columns and of the 3MF's runs: the apex, the seam, a top that is a ring,
// nodes that are not finite or past a format's numbers, windows that jump,
// a wire frame on a grid of its own, one column, one row, many chunks, many
// runs, and columns taller than a chunk.
#pragma once

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "geometry/catalogue.h"
#include "geometry/dome_shape.h"
#include "tests/support/include_test_support.h"

namespace cupolith {

struct PrintCase {
    const char* what;
    std::function<void(CDomeShape&)> set;
};

inline void PrintTo(const PrintCase& c, std::ostream* os) { *os << c.what; }

// The case's name as a test's name: letters, digits and underscores.
inline std::string TestNameOf(const PrintCase& c) {
    std::string name = c.what;
    for (char& ch : name)
        if (ch == ' ' || ch == ',' || ch == '\'') ch = '_';
    return name;
}

inline const std::vector<PrintCase>& PrintCases() {
    static const std::vector<PrintCase> cases = {
        {"the default dome", [](CDomeShape&) {}},
        {"faces only, smooth",
         [](CDomeShape& s) {
             s.m_Wire = 0;
             s.m_Smooth = 1;
         }},
        {"many chunks of columns, diagonals",
         [](CDomeShape& s) {
             SetGrid(s, 4, 5, 2, 10, 1);
             s.m_Meridian = 120;
             s.m_Parallel = 40;
             s.m_MainDiagonal = 1;
             s.m_SecondaryDiagonal = 1;
         }},
        {"a wire frame on a grid of its own",
         [](CDomeShape& s) {
             SetGrid(s, 5, 4, 1, 5, 1);
             s.m_Meridian = 30;
             s.m_Parallel = 70;
         }},
        {"a wire frame with diagonals on a small grid of its own",
         [](CDomeShape& s) {
             SetGrid(s, 6, 4, 1, 3, 2);
             s.m_Meridian = 7;
             s.m_Parallel = 11;
             s.m_MainDiagonal = 1.0;
         }},
        {"a top that is a ring", [](CDomeShape& s) { s.m_SlopeIndex = 6; }},
        {"windows that jump",
         [](CDomeShape& s) {
             s.m_BaseIndex = 5;
             s.m_SlopeIndex = 1;
             s.m_WindowIndex = 1;
         }},
        {"a twisted star",
         [](CDomeShape& s) {
             s.m_BaseIndex = 7;
             s.m_SlopeIndex = 7;
             s.m_Twist = 45;
         }},
        {"nodes not finite",
         [](CDomeShape& s) {
             s.m_BaseIndex = *CatalogueIndex(Catalogue::Base, "Napperon");
             s.m_Parameter = -1;
             s.m_Sides = 3;
         }},
        {"nodes past what a float holds",
         [](CDomeShape& s) {
             s.m_BaseIndex = 6;
             s.m_Parameter = 1e20;
         }},
        {"no node finite",
         [](CDomeShape& s) {
             s.m_WindowIndex = 3;
             s.m_PerSide = 0;
         }},
        {"one column", [](CDomeShape& s) { SetGrid(s, 1, 1, 0, 5, 0); }},
        {"one row", [](CDomeShape& s) { SetGrid(s, 3, 1, 0, 1, 0); }},
        {"one row of three meridians a side", [](CDomeShape& s) { SetGrid(s, 5, 3, 0, 1, 0); }},
        {"many runs",
         [](CDomeShape& s) {
             SetGrid(s, 5, 20, 0, 50, 0);
             s.m_Wire = 0;
         }},
        {"the solid's columns taller than a chunk",
         [](CDomeShape& s) {
             s.m_Wire = 0;
             SetGrid(s, 3, 1, 0, 9000, 0);
         }},
        {"the lattice's columns taller than a chunk",
         [](CDomeShape& s) {
             s.m_Face = 0;
             SetGrid(s, 3, 1, 0, 600, 0);
         }},
    };
    return cases;
}

inline CDomeShape MakePrintShape(const PrintCase& c) {
    CDomeShape shape;
    c.set(shape);
    shape.SelectFunctions();
    return shape;
}

}  // namespace cupolith
