// The grid counts of the face mesh and the wire frame, computed without
// wrapping: a count that does not fit in 32 bits is refused before any file
// is touched, instead of silently writing a different dome.
#pragma once

#include <cstdint>
#include <stdexcept>

#include "geometry/dome_shape.h"

namespace cupolith {

// The grid's counts do not fit in 32 bits; nothing was written.
class GridTooLarge : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The face mesh: m_Meridian x m_Sides columns around, m_Parallel rows.
struct FaceGrid {
    std::uint32_t columns;
    std::uint32_t rows;
    double du;
    double dv;
};

// The wire frame, counted from the four factors.
struct WireGrid {
    std::uint64_t meridianPeriod;  // m_SecondaryMeridian + 1
    std::uint64_t parallelPeriod;  // m_SecondaryParallel + 1
    std::uint32_t columns;
    std::uint32_t rows;
    double du;
    double dv;
};

// Both throw GridTooLarge, naming the fields whose product does not fit.
FaceGrid FaceGridOf(const CDomeShape& shape);
WireGrid WireGridOf(const CDomeShape& shape);

}  // namespace cupolith
