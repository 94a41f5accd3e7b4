/*
 * Keeps the innermost ScopedIoSeams in one atomic pointer, which each scope saves on entry and
 * puts back on exit. Readers look it up at the moment of use and fall back to the defaults when no
 * scope lives.
 */
#include "io/io_seams.h"

#include <algorithm>

namespace cupolith {

namespace {

const IoSeams kRealBehaviour;
std::atomic<const ScopedIoSeams*> g_innermost{nullptr};

}  // namespace

ScopedIoSeams::ScopedIoSeams(const IoSeams& seams)
    : m_seams(seams), m_budget(seams.failAfterBytes), m_outer(g_innermost.load()) {
    g_innermost = this;
}

ScopedIoSeams::~ScopedIoSeams() { g_innermost = m_outer; }

const IoSeams& SeamsInForce::Get() {
    const ScopedIoSeams* scoped = g_innermost.load();
    return scoped != nullptr ? scoped->m_seams : kRealBehaviour;
}

std::size_t SeamsInForce::TakeRoom(std::size_t bytes) {
    const ScopedIoSeams* scoped = g_innermost.load();
    if (scoped == nullptr) return bytes;
    // Every thread that writes takes from the same budget.
    std::atomic<long long>& budget = scoped->m_budget;
    long long left = budget.load();
    for (;;) {
        if (left < 0) return bytes;
        const auto taken =
            static_cast<long long>(std::min<unsigned long long>(bytes, static_cast<unsigned long long>(left)));
        // A failed exchange reloads `left`, so the share is worked out afresh. With 10 left and 16
        // asked for, 10 are granted and the next caller gets 0.
        if (budget.compare_exchange_weak(left, left - taken)) return static_cast<std::size_t>(taken);
    }
}

}  // namespace cupolith
