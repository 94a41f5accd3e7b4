/*
 * Computes the curves that bend the dome between top and rim, and pairs them into a catalogue of
 * radius and height functions. Each curve depends on v alone and checks no range; all but
 * SlopeIranienne run from 0 at v = 0 to 1 at v = 1, give or take rounding. The stencil samples
 * from v - dv to v + 2 * dv, so arguments outside 0 to 1 occur too.
 */
#include "geometry/slope_profiles.h"

#include <cmath>

namespace cupolith {

namespace {
// The quarter angle v * pi / 2, formed as (v * pi) * 0.5.
double QuarterSine(double v) { return std::sin(v * PI_LITERAL * 0.5); }
}  // namespace

double SlopeSinus(double v) { return QuarterSine(v); }

double SlopeCosinus(double v) { return 1 - std::cos(v * PI_LITERAL * 0.5); }

double SlopeDroite(double v) { return v; }

double SlopeParabole(double v) { return v * v; }

// Eight multiplications, not pow(): the result differs in the last bit.
double SlopePuissance9(double v) { return v * v * v * v * v * v * v * v * v; }

// NaN below zero, which the stencil reaches in row 0 at v - dv.
double SlopeRacineCarree(double v) { return std::sqrt(v); }

double SlopeRacineSinus(double v) { return std::sqrt(QuarterSine(v)); }

double SlopeMongole(double v) {
    const double t = 0.5 - v;
    const double bracket = 1 - t * t * (-5);
    // At v = 0, 0.5 * 2.25 - 1.125 gives 0; at v = 1, -2.25 * -0.444... gives 1.
    return (t * bracket - 1.125) * (-0.4444444444444444);
}

double SlopeChinoise(double v) {
    const double w = 1 - (v + v);
    return (w * w * w - 1) * (-0.5);
}

double SlopeIranienne(double v) {
    const double t = (53 - v * (-170)) * DEG_TO_RAD;
    // Not monotone: from about 0 it peaks near 0.74 around v = 0.56, then falls to about 0.5 at v
    // = 1.
    return (1.7599 - std::sin(t) - std::sin(t + t)) * 0.3462603878116344;
}

double SlopeThai(double v) {
    const double s = QuarterSine(v);
    return s * s * s * s * s;
}

double SlopeSinusCarre(double v) {
    const double s = QuarterSine(v);
    return s * s;
}

// A v rounded to just below 1 still gives 0.
double SlopeCarree(double v) { return std::floor(v); }

// Parameter files store the position, so reordering or inserting entries changes their shapes.
const std::array<SlopeProfile, 20> kSlopeProfiles = {{
    {"Sinus-Cosinus", SlopeSinus, SlopeCosinus},
    {"Droite-Parabole", SlopeDroite, SlopeParabole},
    {"Droite-Mongole", SlopeDroite, SlopeMongole},
    {"Droite-Puissance9", SlopeDroite, SlopePuissance9},
    {"Droite-Chinoise", SlopeDroite, SlopeChinoise},
    {"Droite-Droite", SlopeDroite, SlopeDroite},
    {"Iranienne-Droite", SlopeIranienne, SlopeDroite},
    {"Sinus-Mongole", SlopeSinus, SlopeMongole},
    {"Sinus-Droite", SlopeSinus, SlopeDroite},
    {"Cosinus-Thai", SlopeCosinus, SlopeThai},
    {"Parabole-Sinus carr\u00e9", SlopeParabole, SlopeSinusCarre},
    {"Chinoise-Droite", SlopeChinoise, SlopeDroite},
    {"Mongole-Droite", SlopeMongole, SlopeDroite},
    {"Chinoise-Parabole", SlopeChinoise, SlopeParabole},
    {"Chinoise-Racine carr\u00e9e", SlopeChinoise, SlopeRacineCarree},
    {"Chinoise-Sinus", SlopeChinoise, SlopeSinus},
    {"Chinoise-Racine Sinus", SlopeChinoise, SlopeRacineSinus},
    {"Iranienne-Chinoise", SlopeIranienne, SlopeChinoise},
    {"Mongole-Sinus", SlopeMongole, SlopeSinus},
    {"Sinus-Carree", SlopeSinus, SlopeCarree},
}};

}  // namespace cupolith
