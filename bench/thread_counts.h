// The benchmarks' --threads=1,2,4: the thread counts the writers run with,
// each case once per count (0: the writer's choice, every core).
#pragma once

#include <charconv>
#include <string_view>
#include <vector>

#include "parallel/threads.h"

namespace cupolith {

// "1,2,4": the counts, each at most kMostThreads; nothing when the text is
// anything else.
inline std::vector<unsigned> ParseThreadCounts(std::string_view text) {
    std::vector<unsigned> counts;
    while (true) {
        unsigned count = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
        if (error != std::errc() || count > kMostThreads) return {};
        counts.push_back(count);
        text.remove_prefix(static_cast<std::size_t>(end - text.data()));
        if (text.empty()) return counts;
        if (text.front() != ',') return {};
        text.remove_prefix(1);
    }
}

}  // namespace cupolith
