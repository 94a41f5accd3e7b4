// A small up-down control attached to the right edge of a text field. A
// step starts from the number the field shows, asks first whether it may
// happen (so that the window can refuse it), and writes the new value into
// the field as text, which counts as a change of the field. The up and down
// arrow keys in the field step it too. Screen readers see a spin button
// named as its field is, with the number a step starts from as its value
// and the two steps as its actions.
#pragma once

#include <QTimer>
#include <QWidget>
#include <cstdint>
#include <functional>

class QLineEdit;

namespace cupolith {

class CSpinButton : public QWidget {
    Q_OBJECT
public:
    CSpinButton(QLineEdit* buddy, QWidget* parent);

    // Steps stop at the ends, or wrap around from max to min and back.
    void SetRange(std::uint32_t min, std::uint32_t max);
    void SetWrapping(bool wrap) { m_wrap = wrap; }
    QLineEdit* Buddy() const { return m_buddy; }
    std::uint32_t Minimum() const { return m_min; }
    std::uint32_t Maximum() const { return m_max; }
    // Where a step starts: the field's number, kept within the range, or
    // the last position when the field shows none.
    std::uint32_t Position() const;

    // Asked before every step; false refuses it, leaving field and position.
    void SetStepFilter(std::function<bool()> mayStep) { m_mayStep = std::move(mayStep); }

    // One step up (+1) or down (-1), as a click or an arrow key gives it.
    // Returns whether the field changed.
    bool Step(int direction);

    // Moves the control to the buddy's right edge, taking its width out of
    // the buddy's rectangle.
    void AttachTo(QRect buddyRect, int width);

    QRect UpRect() const;
    QRect DownRect() const;

signals:
    // A step changed the field: one step of the window's undo.
    void stepped();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Repeat();

    QLineEdit* m_buddy;
    std::uint32_t m_min = 0;
    std::uint32_t m_max = 100;
    std::uint32_t m_position = 0;
    bool m_wrap = false;
    std::function<bool()> m_mayStep;
    int m_pressed = 0;  // +1 while the upper half is held, -1 the lower
    QTimer m_repeat;
};

}  // namespace cupolith
