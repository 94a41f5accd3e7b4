/*
 * Gives a dome's horizontal outline as x and y functions of an angle, paired under a label in
 * kBaseOutlines. CDomeShape::SelectFunctions picks a pair by index, and GetPoint calls both with
 * the same angle, side count and parameter. The functions keep no state and check nothing, so
 * callers must keep p off values that make a divisor zero, such as p = n + 1 for EpiCycloideX.
 */
#include "geometry/base_outlines.h"

#include <cmath>

namespace cupolith {

// n = sides, p = parameter, t = angle. Each formula keeps the order of
// operations the written files were made with: the last bit shows.
namespace {

// Hypocycloid and epicycloid with 2n cusps through (1, 0); the sums are
// kept apart so that Lotus and Templier can divide them once.
double HypoSumX(double t, double n) {
    const double k = 2 * n - 1;
    return std::cos(k * t) + k * std::cos(t);
}
double HypoSumY(double t, double n) {
    const double k = 2 * n - 1;
    return k * std::sin(t) - std::sin(k * t);
}
double HX(double t, double n) { return HypoSumX(t, n) / (2 * n); }
double HY(double t, double n) { return HypoSumY(t, n) / (2 * n); }
double EX(double t, double n) {
    const double l = 2 * n + 1;
    return (l * std::cos(t) - std::cos(l * t)) / (2 * n);
}
double EY(double t, double n) {
    const double l = 2 * n + 1;
    return (l * std::sin(t) - std::sin(l * t)) / (2 * n);
}

// Templier's square wave: 0 or 1 on alternate sectors of width pi/n.
double Sector(double t, double n) { return std::floor(std::fmod((t + PI_LITERAL / (2 * n)) * n / PI_LITERAL, 2)); }

// The cross modulation of "Croix de Malte" and "Basile".
double CrossG(double t, double n, double p) {
    // With p = 1 a positive q doubles and a negative one cancels to 0, so only alternate
    // half-waves cut in; with p = 0 both give |q|.
    const double q = std::sin(n * t);
    return std::fabs(q + p * std::fabs(q));
}

// Dividing by the value at t = 0 makes the curve start at (1, 0). p = 0 gives the unit circle, p =
// 1 an epicycloid with n cusps.
double EpiCycloideX(double t, double n, double p) {
    return ((n + 1) * std::cos(t) - p * std::cos((n + 1) * t)) / (n + 1 - p);
}
double EpiCycloideY(double t, double n, double p) {
    return ((n + 1) * std::sin(t) - p * std::sin((n + 1) * t)) / (n + 1 - p);
}

double HypoCycloideX(double t, double n, double p) {
    return ((n - 1) * std::cos(t) + p * std::cos((n - 1) * t)) / (n - 1 + p);
}
double HypoCycloideY(double t, double n, double p) {
    return ((n - 1) * std::sin(t) - p * std::sin((n - 1) * t)) / (n - 1 + p);
}

double MalteX(double t, double n, double p) {
    return ((n - 1) * std::cos(t) + p * std::fabs(std::cos(n * t)) * std::cos((n - 1) * t)) / (n - 1 + p);
}
double MalteY(double t, double n, double p) {
    return ((n - 1) * std::sin(t) - p * std::fabs(std::cos(n * t)) * std::sin((n - 1) * t)) / (n - 1 + p);
}

double NapperonX(double t, double n, double p) { return (1 + p * std::cos(n * t)) * std::cos(t) / (1 + p); }
double NapperonY(double t, double n, double p) { return (1 + p * std::cos(n * t)) * std::sin(t) / (1 + p); }

double CercleX(double t, double, double) { return std::cos(t); }
double CercleY(double t, double, double) { return std::sin(t); }

double PanCoupeX(double t, double n, double p) {
    // m is the angle into the current side. With p = 1 and n = 4, t = pi/4 gives cos(pi/4) /
    // cos(0) = 0.707, the middle of a square's edge; p = 0 leaves a circle.
    const double m = std::fmod(t, kTwoPi / n);
    return std::cos(t) * std::cos(PI_LITERAL / n) / std::cos(PI_LITERAL / n - p * m);
}
double PanCoupeY(double t, double n, double p) {
    const double m = std::fmod(t, kTwoPi / n);
    return std::sin(t) * std::cos(PI_LITERAL / n) / std::cos(PI_LITERAL / n - p * m);
}

double CrochetCube(double t, double n, double p) {
    const double g = 1 + 0.1 * p * std::pow(std::cos(n * t), 7);
    return std::pow(g, 3);
}
double CrochetX(double t, double n, double p) { return std::cos(t) * CrochetCube(t, n, p) / (1 + 0.1 * p); }
double CrochetY(double t, double n, double p) { return std::sin(t) * CrochetCube(t, n, p) / (1 + 0.1 * p); }

// The even power turns both signs of the cosine into a point, so half the frequency still gives n
// points, at multiples of 2pi/n; the high exponent keeps them narrow.
double EtoileRadius(double t, double n, double p) { return 1 + p * std::pow(std::cos(0.5 * n * t), 14); }
double EtoileX(double t, double n, double p) { return EtoileRadius(t, n, p) * std::cos(t) / (1 + p); }
double EtoileY(double t, double n, double p) { return EtoileRadius(t, n, p) * std::sin(t) / (1 + p); }

double FlecheRadius(double t, double n, double p) {
    // At t = 0 with p = 1 this is 1 + (1 - 0.8) = 1.2, but at nt = pi/4 about 1.707, so each tip
    // is notched.
    return 1 + p * (std::cos(n * t) - 0.8 * std::fabs(std::cos(2 * n * t)));
}
double FlecheX(double t, double n, double p) { return FlecheRadius(t, n, p) * std::cos(t) / (1 + p); }
double FlecheY(double t, double n, double p) { return FlecheRadius(t, n, p) * std::sin(t) / (1 + p); }

double SaintAndreRadius(double t, double n, double p) { return 1 + p * (std::cos(n * t) - 0.8 * std::cos(2 * n * t)); }
double SaintAndreX(double t, double n, double p) { return SaintAndreRadius(t, n, p) * std::cos(t) / (1 + p); }
double SaintAndreY(double t, double n, double p) { return SaintAndreRadius(t, n, p) * std::sin(t) / (1 + p); }

// Lotus and Templier divide the cusp sum once by 2n(p + 1), then modulate.
double LotusX(double t, double n, double p) { return HypoSumX(t, n) / (2 * n * (p + 1)) * (std::cos(n * t) + p); }
double LotusY(double t, double n, double p) { return HypoSumY(t, n) / (2 * n * (p + 1)) * (std::cos(n * t) + p); }

double TemplierX(double t, double n, double p) { return HypoSumX(t, n) / (2 * n * (p + 1)) * (Sector(t, n) + p); }
double TemplierY(double t, double n, double p) { return HypoSumY(t, n) / (2 * n * (p + 1)) * (Sector(t, n) + p); }

double CroixDeMalteX(double t, double n, double p) { return HX(t, n) * (1 - 0.5 * CrossG(t, n, p)); }
double CroixDeMalteY(double t, double n, double p) { return HY(t, n) * (1 - 0.5 * CrossG(t, n, p)); }

// 0.175 cuts far less than 0.5: where CrossG is 2 the factor is 0.65, while in CroixDeMalteX it
// reaches 0.
double BasileX(double t, double n, double p) { return EX(t, n) * (1 - 0.175 * CrossG(t, n, p)); }
double BasileY(double t, double n, double p) { return EY(t, n) * (1 - 0.175 * CrossG(t, n, p)); }

}  // namespace

// The order is part of the data: CDomeShape's default index 4 must stay "Cercle", and new outlines
// belong at the end.
const std::array<BaseOutline, 14> kBaseOutlines = {{
    {"EpiCycloide", EpiCycloideX, EpiCycloideY},
    {"HypoCycloide", HypoCycloideX, HypoCycloideY},
    {"Malte", MalteX, MalteY},
    {"Napperon", NapperonX, NapperonY},
    {"Cercle", CercleX, CercleY},
    {"Pan Coupe", PanCoupeX, PanCoupeY},
    {"Crochet", CrochetX, CrochetY},
    {"Etoile", EtoileX, EtoileY},
    {"Fleche", FlecheX, FlecheY},
    {"Saint Andre", SaintAndreX, SaintAndreY},
    {"Lotus", LotusX, LotusY},
    {"Templier", TemplierX, TemplierY},
    {"Croix de Malte", CroixDeMalteX, CroixDeMalteY},
    {"Basile", BasileX, BasileY},
}};

}  // namespace cupolith
