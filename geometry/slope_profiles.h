// The slope profile catalogue: how radius and height change from the top
// of the dome (v = 0) to its rim (v = 1).
#pragma once

#include <array>

#include "geometry/dome_shape.h"

namespace cupolith {

// The thirteen primitives the pairs are made of.
double SlopeSinus(double v);
double SlopeCosinus(double v);
double SlopeDroite(double v);
double SlopeParabole(double v);
double SlopePuissance9(double v);
double SlopeRacineCarree(double v);
double SlopeRacineSinus(double v);
double SlopeMongole(double v);
double SlopeChinoise(double v);
double SlopeIranienne(double v);
double SlopeThai(double v);
double SlopeSinusCarre(double v);
double SlopeCarree(double v);

struct SlopeProfile {
    const char* label;  // UTF-8
    SlopeFunction radius;
    SlopeFunction height;
};

// Indexed by the catalogue index kept in parameter files.
extern const std::array<SlopeProfile, 20> kSlopeProfiles;

}  // namespace cupolith
