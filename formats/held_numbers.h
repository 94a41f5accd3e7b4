// The numbers of the formats that write narrower numbers than the text
// formats' doubles: one rule for each kind, which the writer's count and
// its lists both follow, so that a file's counts and its numbers agree. A
// node with a coordinate its format cannot hold is left out of that file
// and counted, as a node that is not finite is left out of every format: no
// file holds "inf", "nan" or "null" where a number belongs.
#pragma once

namespace cupolith {

// Rounds to a finite single-precision float: the numbers of glTF and STL.
// Past FLT_MAX by half its last step, a double rounds to infinity.
inline bool FitsFloat(double value) { return value > -0x1.ffffffp127 && value < 0x1.ffffffp127; }

// The most a 3MF coordinate may be, in millimetres, either way: lib3mf's
// readers refuse a model with a vertex past it ("Invalid Model
// Coordinates"). A float, as those readers compare it.
inline constexpr float kThreeMfLargestCoordinate = 1e9f;

// A millimetre coordinate a 3MF holds: the float it is written as lies
// within the readers' limit.
inline bool FitsThreeMf(double millimetres) {
    if (!FitsFloat(millimetres)) return false;
    const float written = static_cast<float>(millimetres);
    return written >= -kThreeMfLargestCoordinate && written <= kThreeMfLargestCoordinate;
}

}  // namespace cupolith
