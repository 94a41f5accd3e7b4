/*
 * Counts the cores this process may run on and bounds a requested thread count by them.
 */
#include "parallel/threads.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace cupolith {

// Without oneTBB, one: the pipelines have no workers there.
unsigned UsableCores() {
#if !CUPOLITH_HAVE_TBB
    return 1;
#else
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    // The standard lets hardware_concurrency return 0 when the count is unknown, hence the floor
    // of one.
    return std::max(1u, std::thread::hardware_concurrency());
#endif
}

unsigned ThreadsFor(unsigned requested, unsigned cores) {
    cores = std::max(cores, 1u);
    return requested == 0 ? cores : std::min(requested, cores);
}

unsigned WriteThreads(unsigned requested) { return ThreadsFor(requested, UsableCores()); }

}  // namespace cupolith
