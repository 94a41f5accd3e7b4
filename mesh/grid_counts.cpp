#include "mesh/grid_counts.h"

#include <limits>
#include <string>

namespace cupolith {

namespace {

constexpr std::uint64_t kMax32 = std::numeric_limits<std::uint32_t>::max();

// The exact product, or nothing when it exceeds 32 bits.
bool FitsIn32(std::uint64_t a, std::uint64_t b, std::uint64_t c, std::uint64_t& product) {
    std::uint64_t ab = 0;
    if (__builtin_mul_overflow(a, b, &ab) || __builtin_mul_overflow(ab, c, &product)) return false;
    return product <= kMax32;
}

[[noreturn]] void Refuse(const std::string& what, const std::string& factors, const char* unit) {
    throw GridTooLarge("The " + what + " is too large: " + factors + " gives more than " + std::to_string(kMax32) +
                       " " + unit);
}

// 6.283185308 / n, with n converted as an unsigned value.
double TurnStep(std::uint32_t columns) { return (PI_LITERAL + PI_LITERAL) / static_cast<double>(columns); }
double RowStep(std::uint32_t rows) { return 1.0 / static_cast<double>(rows); }

}  // namespace

FaceGrid FaceGridOf(const CDomeShape& shape) {
    std::uint64_t columns = 0;
    if (!FitsIn32(shape.m_Meridian, shape.m_Sides, 1, columns))
        Refuse("face mesh",
               "Meridian " + std::to_string(shape.m_Meridian) + " x Sides " + std::to_string(shape.m_Sides), "columns");
    FaceGrid grid{};
    grid.columns = static_cast<std::uint32_t>(columns);
    grid.rows = shape.m_Parallel;
    grid.du = TurnStep(grid.columns);
    grid.dv = RowStep(grid.rows);
    return grid;
}

WireGrid WireGridOf(const CDomeShape& shape) {
    WireGrid grid{};
    grid.meridianPeriod = std::uint64_t{shape.m_SecondaryMeridian} + 1;
    grid.parallelPeriod = std::uint64_t{shape.m_SecondaryParallel} + 1;
    std::uint64_t columns = 0;
    if (!FitsIn32(shape.m_MainMeridian, grid.meridianPeriod, shape.m_Sides, columns))
        Refuse("wire frame",
               "Main Meridian " + std::to_string(shape.m_MainMeridian) + " x (Secondary Meridian " +
                   std::to_string(shape.m_SecondaryMeridian) + " + 1) x Sides " + std::to_string(shape.m_Sides),
               "columns");
    std::uint64_t rows = 0;
    if (!FitsIn32(shape.m_MainParallel, grid.parallelPeriod, 1, rows))
        Refuse("wire frame",
               "Main Parallel " + std::to_string(shape.m_MainParallel) + " x (Secondary Parallel " +
                   std::to_string(shape.m_SecondaryParallel) + " + 1)",
               "rows");
    grid.columns = static_cast<std::uint32_t>(columns);
    grid.rows = static_cast<std::uint32_t>(rows);
    grid.du = TurnStep(grid.columns);
    grid.dv = RowStep(grid.rows);
    return grid;
}

}  // namespace cupolith
