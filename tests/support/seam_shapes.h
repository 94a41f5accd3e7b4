// Domes whose surface creases along the seam at u = 0: a base outline made
// of straight sides, windows that fold or step at a side's edge. Each
// repeats after one side, so the node one side over is the seam's node
// turned by one side about the vertical axis.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "geometry/catalogue.h"
#include "geometry/dome_shape.h"
#include "geometry/point_math.h"
#include "tests/support/include_test_support.h"

namespace cupolith {

struct SeamShape {
    std::string name;
    CDomeShape shape;
};

struct SeamCase {
    const char* name;
    const char* base;
    const char* window;
    double parameter;
    double perSide;
    double twist;
    bool inverse;
    std::uint32_t sides;
    std::uint32_t meridian;  // columns per side
    std::uint32_t parallel;
};

// Smooth faces alone, on the grid the case gives.
inline std::vector<SeamShape> SeamCreaseShapes() {
    const SeamCase cases[] = {
        {"pan coupe", "Pan Coupe", "Sans", 1, 1, 0, false, 5, 20, 40},
        {"pan coupe twisted", "Pan Coupe", "Sans", 1, 1, 45, false, 6, 7, 9},
        {"pan coupe half", "Pan Coupe", "Sans", 0.5, 1, 0, false, 5, 8, 10},
        {"window droite", "Cercle", "Droite", 1, 1, 0, false, 5, 20, 40},
        {"window scie", "Cercle", "Scie", 1, 1, 0, false, 5, 20, 40},
        {"window etage", "Cercle", "Etage", 1, 1, 0, false, 5, 20, 40},
        {"window carree decalee", "Cercle", "Carree decalee", 1, 1, 0, false, 5, 20, 40},
        {"window scie inverse twisted", "Cercle", "Scie", 1, 2, -30, true, 4, 10, 8},
        {"window droite on pan coupe", "Pan Coupe", "Droite", 1, 3, 20, false, 3, 9, 7},
    };
    std::vector<SeamShape> shapes;
    for (const SeamCase& c : cases) {
        CDomeShape shape;
        SetGrid(shape, c.sides, c.meridian, 0, c.parallel, 0);
        shape.m_Wire = 0;
        shape.m_Smooth = 1;
        shape.m_BaseIndex = *CatalogueIndex(Catalogue::Base, c.base);
        shape.m_WindowIndex = *CatalogueIndex(Catalogue::Window, c.window);
        shape.m_Parameter = c.parameter;
        shape.m_PerSide = c.perSide;
        shape.m_Twist = c.twist;
        shape.m_Inverse = c.inverse ? 1 : 0;
        shape.SelectFunctions();
        shapes.push_back({c.name, shape});
    }
    return shapes;
}

// A point or direction turned by `angle` about the vertical axis of dome
// space.
inline Point3 TurnedAboutAxis(const Point3& p, double angle) {
    const double c = std::cos(angle), s = std::sin(angle);
    return {c * p.x - s * p.y, s * p.x + c * p.y, p.z};
}

}  // namespace cupolith
