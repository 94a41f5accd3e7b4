#include "parallel/threads.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace cupolith {

unsigned UsableCores() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (::sched_getaffinity(0, sizeof set, &set) == 0) return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    return std::max(1u, std::thread::hardware_concurrency());
}

unsigned ThreadsFor(unsigned requested, unsigned cores) {
    cores = std::max(cores, 1u);
    return requested == 0 ? cores : std::min(requested, cores);
}

unsigned WriteThreads(unsigned requested) { return ThreadsFor(requested, UsableCores()); }

}  // namespace cupolith
