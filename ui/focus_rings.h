// The Tab key's rings of a window. Tab and Shift+Tab go round the ring of
// the control that has the focus, in the order of the window's focus chain;
// F6 and Shift+F6 go on to the next or the previous ring that has a control
// to take the focus. So a window keeps the order its users know on Tab while
// every control it gained besides stays within reach of the keyboard.
#pragma once

#include <QList>
#include <functional>

class QWidget;

namespace cupolith {

class FocusRings {
public:
    // The ring of a control of the window: 0 up to count - 1.
    using RingOf = std::function<int(const QWidget& control)>;

    FocusRings(QWidget& window, int count, RingOf ringOf);

    // The controls of the ring that Tab stops at, in the chain's order: the
    // visible, enabled ones that take the focus by Tab, and of a group of
    // exclusive radio buttons only the checked one (the arrows choose).
    QList<QWidget*> Stops(int ring) const;

    // Tab (forward) or Shift+Tab: the next stop of the focused control's
    // ring gets the focus. False when no control of the window has it.
    bool Step(bool forward);

    // F6 (forward) or Shift+F6: the first stop of the next (or the
    // previous) ring that has one.
    void Leap(bool forward);

private:
    QWidget& m_window;
    int m_count;
    RingOf m_ringOf;
};

}  // namespace cupolith
