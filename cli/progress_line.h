// A percentage on stderr while a large dome is written, for people watching
// a terminal; scripts and pipes see nothing of it.
#pragma once

#include <cstdint>

namespace cupolith {

class ProgressLine {
public:
    // Below this many cells a dome is written too fast to need it.
    static constexpr std::uint64_t kLargeGrid = 1'000'000;

    explicit ProgressLine(bool terminal) : m_terminal(terminal) {}

    void Show(std::uint64_t done, std::uint64_t total);
    // Ends the line if one was shown.
    void End();

private:
    bool m_terminal;
    bool m_shown = false;
    int m_percent = -1;
};

}  // namespace cupolith
