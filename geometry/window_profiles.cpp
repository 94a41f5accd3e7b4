/*
 * Computes how far the surface is lifted at an angle, as a weight w that GridSampler turns into
 * the factor 1 - w * height, or 1 - (1 - w) * height when inverted, on the slope height. The
 * functions keep no state and repeat with every window; for angles from zero up, w stays within 0
 * to 1, give or take rounding.
 */
#include "geometry/window_profiles.h"

#include <cmath>

namespace cupolith {

// t = angle, n = sides, k = windows per side; x = (k * n) * t, and one
// window spans 2 pi of x.
namespace {

double Phase(double t, double n, double k) { return k * n * t; }

// The general power function, as the files were always made with.
double Cube(double b) { return std::pow(b, 3); }

double Cycloide(double t, double n, double k) { return std::fabs(std::sin(Phase(t, n, k) * 0.5)); }

// Scie and Droite take the remainder of the angle itself, not of x.
double Scie(double t, double n, double k) {
    // fmod keeps the sign of t, so the stencil's u - du in column 0 gives a value below 0, not one
    // near 1.
    const double m = std::fmod(t, kTwoPi / (k * n));
    return m * k * n / kTwoPi;
}

double Sinus(double t, double n, double k) { return (1 - std::cos(Phase(t, n, k))) * 0.5; }

double Droite(double t, double n, double k) {
    const double m = std::fmod(t, kTwoPi / (k * n));
    return 1 - std::fabs(m - PI_LITERAL / (k * n)) * k * n / PI_LITERAL;
}

double Chapeau(double t, double n, double k) {
    const double x = Phase(t, n, k);
    // Two peaks of 1 where cos(x) = -0.25 (3.125 * 0.32), with a dip to 0.64 between them at x =
    // pi.
    return (2 - std::cos(x) - std::cos(x + x)) * 0.32;
}

double Carree(double t, double n, double k) {
    // The added quarter window centres the raised half: 1 from x = pi / 2 up to 3 pi / 2.
    return std::floor(std::fmod((PI_LITERAL * 0.5 / (k * n) + t) * k * n / PI_LITERAL, 2));
}

double Sans(double, double, double) { return 0; }

double ChapeauInverse(double t, double n, double k) {
    const double x = Phase(t, n, k);
    return 1 - (2 - std::cos(PI_LITERAL + x) - std::cos(x + x)) * 0.32;
}

double CycloideInverse(double t, double n, double k) {
    return 1 - std::fabs(std::sin((Phase(t, n, k) + PI_LITERAL) * 0.5));
}

double Etage(double t, double n, double k) {
    const double x = Phase(t, n, k);
    // Rounds x down to a quarter window, giving the levels 0, 0.5, 1, 0.5.
    return (1 - std::cos(x - std::fmod(x, PI_LITERAL * 0.5))) * 0.5;
}

double AutreEtage(double t, double n, double k) {
    const double x = Phase(t, n, k);
    const double step = std::fmod(x - PI_LITERAL * (-0.16666666666666666), PI_LITERAL * 0.3333333333333333);
    // At x = 100 degrees, step is 130 mod 60 = 10, so the cosine is taken at 90 and gives 0.5. The
    // other levels are about 0.067 and 0.933.
    return (1 - std::cos(step - x)) * 0.5;
}

double MoscouOf(double s) {
    const double b = 1 - (s + s);
    return (Cube(b) - 1) * (-0.5);
}

double Moscou(double t, double n, double k) { return MoscouOf(std::fabs(std::sin(Phase(t, n, k) * 0.5))); }

double MoscouInverse(double t, double n, double k) {
    // Only shifted by half a window, not subtracted from 1 as in CycloideInverse: 1 at x = 0, 0 at
    // x = pi.
    return MoscouOf(std::fabs(std::sin((Phase(t, n, k) + PI_LITERAL) * 0.5)));
}

double CarreeDecalee(double t, double n, double k) { return std::floor(std::fmod(Phase(t, n, k) / PI_LITERAL, 2)); }

}  // namespace

const std::array<WindowProfile, 14> kWindowProfiles = {{
    {"Cycloide", Cycloide},
    {"Scie", Scie},
    {"Sinus", Sinus},
    {"Droite", Droite},
    {"Chapeau", Chapeau},
    {"Carree", Carree},
    {"Sans", Sans},
    {"ChapeauInverse", ChapeauInverse},
    {"CycloideInverse", CycloideInverse},
    {"Etage", Etage},
    {"AutreEtage", AutreEtage},
    {"Moscou", Moscou},
    {"MoscouInverse", MoscouInverse},
    {"Carree decalee", CarreeDecalee},
}};

}  // namespace cupolith
