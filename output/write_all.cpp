/*
 * Offers the rest of the buffer to the descriptor until none is left, each attempt first cut to
 * and charged against a shared byte budget.
 */
#include "output/write_all.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace cupolith {

int WriteAll(int fd, const char* data, std::size_t size, std::atomic<long long>& failAfter) {
    while (size > 0) {
        std::size_t chunk = size;
        const long long budget = failAfter.load();
        if (budget >= 0) {
            if (budget == 0) return ENOSPC;
            // With 10 bytes left and a budget of 4, this pass offers 4 and the next returns
            // ENOSPC.
            chunk = std::min<std::size_t>(chunk, static_cast<std::size_t>(budget));
            failAfter = budget - static_cast<long long>(chunk);
        }
        const ssize_t written = ::write(fd, data, chunk);
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return 0;
}

}  // namespace cupolith
