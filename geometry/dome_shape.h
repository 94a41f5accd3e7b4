// The dome shape record: every parameter of one dome, the selected shape
// functions, and the surface evaluation that turns (u, v) into a point.
#pragma once

#include <cstdint>

namespace cupolith {

// Pi as the program has always used it: ten significant digits. A full turn
// is PI_LITERAL + PI_LITERAL; the difference from full precision shows in
// the written coordinates, so every formula uses this literal.
inline constexpr double PI_LITERAL = 3.141592654;

// Degrees to radians with the same pi: 0.017453292522222223.
inline constexpr double DEG_TO_RAD = PI_LITERAL / 180;

// A full turn with the same pi.
inline constexpr double kTwoPi = PI_LITERAL + PI_LITERAL;

// A point or a vector in dome space (z up).
struct Point3 {
    double x;
    double y;
    double z;
};

// The three kinds of shape function. All are pure: no state, no checks.
using BaseFunction = double (*)(double angle, double sides, double parameter);
using SlopeFunction = double (*)(double v);
using WindowFunction = double (*)(double angle, double sides, double perSide);

class CDomeShape {
public:
    // The default dome, as the window shows it at start: base "Cercle",
    // slope "Sinus-Cosinus", window "Sans", 100 x 40 cells, wire and faces.
    CDomeShape();

    // Fields in the order of the record.
    BaseFunction m_pBaseX;
    BaseFunction m_pBaseY;
    std::uint32_t m_Sides;
    double m_Parameter;
    SlopeFunction m_pSlopeRadius;
    SlopeFunction m_pSlopeHeight;
    double m_Twist;  // degrees, at v = 0, falling linearly to none at v = 1
    WindowFunction m_pWindow;
    double m_Height;
    double m_PerSide;
    std::int32_t m_Inverse;
    double m_MeridianStart;  // kept in parameter files, used by no computation
    double m_MeridianEnd;
    std::uint32_t m_Meridian;  // face columns per side
    double m_ParallelStart;
    double m_ParallelEnd;
    std::uint32_t m_Parallel;  // face rows from top to rim
    std::int32_t m_Wire;
    std::uint32_t m_MainMeridian;
    std::uint32_t m_SecondaryMeridian;
    std::uint32_t m_MainParallel;
    std::uint32_t m_SecondaryParallel;
    double m_MainDiagonal;  // exactly 0.0 or 1.0
    double m_SecondaryDiagonal;
    std::int32_t m_Face;
    std::int32_t m_Smooth;
    std::int32_t m_BaseIndex;
    std::int32_t m_SlopeIndex;
    std::int32_t m_WindowIndex;
    // The print formats' solid: its wall in dome units, the dome's height
    // in millimetres, and whether its rim is carried down to a flat foot
    // (0 or 1). Not kept in .DOM files.
    double m_Thickness;
    double m_SizeMm;
    std::int32_t m_Foot;
    Point3 m_Stencil[12];  // scratch of the smooth face mesh
    Point3 m_Normal[4];
    Point3 m_Corner[4];  // scratch: the corners of the current cell

    // The surface point for angle u (radians) and parallel parameter v
    // (0 at the top, 1 at the rim). Neither is wrapped or clamped.
    void GetPoint(double u, double v, Point3& out) const;

    // The corners of the cell at (u, v) into m_Corner, in the order
    // (u, v), (u + du, v), (u + du, v + dv), (u + du - du, v + dv).
    void ComputeCorners(double u, double v, double du, double dv);

    // Sets the five function slots from the three catalogue indices. An
    // index outside its catalogue leaves that catalogue's slots alone.
    void SelectFunctions();
};

}  // namespace cupolith
