/*
 * Rewrites one stderr line as a percentage, Show drawing it and End closing it with a newline.
 */
#include "cli/progress_line.h"

#include <cstdio>

namespace cupolith {

void ProgressLine::Show(std::uint64_t done, std::uint64_t total) {
    if (!m_terminal || total <= kLargeGrid) return;
    const int percent = static_cast<int>(100.0 * static_cast<double>(done) / static_cast<double>(total));
    // Steps within one percent print nothing: 1,500,000 of 2,000,000 shows 75 until 76.
    if (percent == m_percent) return;
    m_percent = percent;
    m_shown = true;
    std::fprintf(stderr, "\rcupolith-cli: writing %3d%%", percent);
    std::fflush(stderr);
}

void ProgressLine::End() {
    if (!m_shown) return;
    std::fputc('\n', stderr);
    m_shown = false;
}

}  // namespace cupolith
