/*
 * Keeps each face total in step with its main and secondary wire factors, through member pointers
 * so that one function serves meridians and parallels.
 */
#include "params/grid_rules.h"

namespace cupolith {

void FollowFactors(CDomeShape& shape, const TotalRule& rule) {
    shape.*rule.total = TotalOf(shape.*rule.main, shape.*rule.secondary);
}

void TotalsFollowFactors(CDomeShape& shape) {
    for (const TotalRule& rule : kTotalRules) FollowFactors(shape, rule);
}

void SetTotal(CDomeShape& shape, const TotalRule& rule, std::uint32_t total) {
    shape.*rule.total = total;
    shape.*rule.main = total;
    // With no secondary lines the product is total x (0 + 1), so a later FollowFactors gives the
    // same total.
    shape.*rule.secondary = 0;
}

void TakeTotal(const CDomeShape& typed, CDomeShape& shape, const TotalRule& rule) {
    // The factors are read from `shape`, not from `typed`, so they must be in place before this
    // call.
    if (shape.m_Wire != 0)
        FollowFactors(shape, rule);
    else
        shape.*rule.total = typed.*rule.total;
}

void TakeTotals(const CDomeShape& typed, CDomeShape& shape) {
    for (const TotalRule& rule : kTotalRules) TakeTotal(typed, shape, rule);
}

std::int32_t CDomeShape::*OutputToTurnBackOn(const CDomeShape& fields, std::int32_t CDomeShape::*clicked) {
    if (fields.m_Face != 0 || fields.m_Wire != 0) return nullptr;
    return clicked == &CDomeShape::m_Face ? &CDomeShape::m_Wire : &CDomeShape::m_Face;
}

}  // namespace cupolith
