// The rules that tie the grid counts and the two outputs together, for the
// window and the command line alike.
#pragma once

#include <cstdint>

#include "geometry/dome_shape.h"

namespace cupolith {

// A face total and the two wire factors that make it.
struct TotalRule {
    std::uint32_t CDomeShape::*total;
    std::uint32_t CDomeShape::*main;
    std::uint32_t CDomeShape::*secondary;
};

inline constexpr TotalRule kMeridianTotal{&CDomeShape::m_Meridian, &CDomeShape::m_MainMeridian,
                                          &CDomeShape::m_SecondaryMeridian};
inline constexpr TotalRule kParallelTotal{&CDomeShape::m_Parallel, &CDomeShape::m_MainParallel,
                                          &CDomeShape::m_SecondaryParallel};
inline constexpr TotalRule kTotalRules[] = {kMeridianTotal, kParallelTotal};

// main x (secondary + 1), an unsigned 32-bit product: the largest factors
// the window accepts, 65000 x 65001, still fit.
constexpr std::uint32_t TotalOf(std::uint32_t main, std::uint32_t secondary) { return main * (secondary + 1); }

// A total from its factors.
void FollowFactors(CDomeShape& shape, const TotalRule& rule);
// Both totals from their factors.
void TotalsFollowFactors(CDomeShape& shape);

// A total typed directly: it becomes the main count, with no secondary lines.
void SetTotal(CDomeShape& shape, const TotalRule& rule, std::uint32_t total);

// The total a record takes from `typed`: with the wire frame on, it follows
// the factors; with it off it is the total as typed (or loaded).
void TakeTotal(const CDomeShape& typed, CDomeShape& shape, const TotalRule& rule);
void TakeTotals(const CDomeShape& typed, CDomeShape& shape);

// At least one of Face and Wire stays on after a click on one of them: the
// other output, when both are now off, or nothing.
std::int32_t CDomeShape::*OutputToTurnBackOn(const CDomeShape& fields, std::int32_t CDomeShape::*clicked);

}  // namespace cupolith
