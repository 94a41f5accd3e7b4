// The window's undo and redo: the states after each committed change, and
// which of them the window shows. A state equal to the one shown is no
// step; a new step after an undo drops the states that redo would reach.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace cupolith {

template <typename State>
class UndoHistory {
public:
    // Enough for a long session; the oldest steps go first.
    static constexpr std::size_t kMostSteps = 500;

    // Records `state` as a step unless the window shows it already;
    // returns whether it was one.
    bool Commit(const State& state) {
        if (!m_states.empty() && m_states[m_current] == state) return false;
        if (!m_states.empty()) m_states.resize(m_current + 1);
        m_states.push_back(state);
        if (m_states.size() > kMostSteps) m_states.erase(m_states.begin());
        m_current = m_states.size() - 1;
        return true;
    }

    // The state to show after going one step back or forward; none at the
    // first or the last step.
    std::optional<State> Undo() {
        if (m_states.empty() || m_current == 0) return std::nullopt;
        return m_states[--m_current];
    }
    std::optional<State> Redo() {
        if (m_current + 1 >= m_states.size()) return std::nullopt;
        return m_states[++m_current];
    }

    bool CanUndo() const { return m_current > 0; }
    bool CanRedo() const { return m_current + 1 < m_states.size(); }

private:
    std::vector<State> m_states;
    std::size_t m_current = 0;
};

}  // namespace cupolith
