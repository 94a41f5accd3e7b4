#include "params/grid_rules.h"

namespace cupolith {

void TotalsFollowFactors(CDomeShape& shape) {
    for (const TotalRule& rule : kTotalRules) shape.*rule.total = TotalOf(shape.*rule.main, shape.*rule.secondary);
}

void SetTotal(CDomeShape& shape, const TotalRule& rule, std::uint32_t total) {
    shape.*rule.total = total;
    shape.*rule.main = total;
    shape.*rule.secondary = 0;
}

void TakeTotals(const CDomeShape& typed, CDomeShape& shape) {
    if (shape.m_Wire != 0) return TotalsFollowFactors(shape);
    for (const TotalRule& rule : kTotalRules) shape.*rule.total = typed.*rule.total;
}

std::int32_t CDomeShape::*OutputToTurnBackOn(const CDomeShape& fields, std::int32_t CDomeShape::*clicked) {
    if (fields.m_Face != 0 || fields.m_Wire != 0) return nullptr;
    return clicked == &CDomeShape::m_Face ? &CDomeShape::m_Wire : &CDomeShape::m_Face;
}

}  // namespace cupolith
