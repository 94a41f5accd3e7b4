/*
 * Moves the keyboard focus within a ring or between rings by walking the window's circular focus
 * chain. Both moves share one test for a stop and ask the caller's function for a control's ring.
 * Nothing is cached, so a control hidden, disabled or checked since the last call counts at once.
 */
#include "ui/focus_rings.h"

#include <QAbstractButton>
#include <QWidget>

namespace cupolith {

namespace {

// An unchecked button of an exclusive group whose choice stands elsewhere:
// Tab goes to the checked one and the arrows move between them.
bool IsUncheckedChoice(const QWidget& control) {
    const auto* button = qobject_cast<const QAbstractButton*>(&control);
    if (!button || !button->autoExclusive() || !button->isCheckable() || button->isChecked()) return false;
    const QWidget* group = button->parentWidget();
    if (!group) return false;
    for (const QAbstractButton* other : group->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly))
        if (other->autoExclusive() && other->isChecked()) return true;
    // With no button checked, each stays a stop; otherwise Tab could not reach the group.
    return false;
}

bool IsStop(const QWidget& control, const QWidget& window) {
    return &control != &window && control.window() == &window && (control.focusPolicy() & Qt::TabFocus) &&
           control.isVisible() && control.isEnabled() && !control.focusProxy() && !IsUncheckedChoice(control);
}

}  // namespace

// Holds the window by reference: it must outlive this object.
FocusRings::FocusRings(QWidget& window, int count, RingOf ringOf)
    : m_window(window), m_count(count), m_ringOf(std::move(ringOf)) {}

QList<QWidget*> FocusRings::Stops(int ring) const {
    QList<QWidget*> stops;
    for (QWidget* control = m_window.nextInFocusChain(); control != &m_window; control = control->nextInFocusChain())
        if (IsStop(*control, m_window) && m_ringOf(*control) == ring) stops.append(control);
    return stops;
}

bool FocusRings::Step(bool forward) {
    QWidget* focused = m_window.focusWidget();
    if (!focused || focused == &m_window) return false;
    const int ring = m_ringOf(*focused);
    // From the focused control along the chain, round to it again.
    QWidget* control = focused;
    // Moves before it tests, so the focused control comes last and the walk ends even if that
    // control is no stop itself.
    do {
        control = forward ? control->nextInFocusChain() : control->previousInFocusChain();
        if (IsStop(*control, m_window) && m_ringOf(*control) == ring) {
            control->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    } while (control != focused);
    return true;  // the only stop of its ring keeps the focus
}

void FocusRings::Leap(bool forward) {
    const QWidget* focused = m_window.focusWidget();
    // Without a focused control, the start is chosen so that the first step lands on ring 0
    // forward or the last ring backward.
    const int from = focused && focused != &m_window ? m_ringOf(*focused) : (forward ? m_count - 1 : 0);
    // The last round returns to the starting ring, whose first stop takes the focus if the other
    // rings are empty.
    for (int k = 1; k <= m_count; ++k) {
        // % keeps the sign: of 3 rings, back from 0 gives -1, then 2.
        const int ring = ((from + (forward ? k : -k)) % m_count + m_count) % m_count;
        const QList<QWidget*> stops = Stops(ring);
        if (stops.isEmpty()) continue;
        stops.front()->setFocus(Qt::OtherFocusReason);
        return;
    }
}

}  // namespace cupolith
