// Keeps a window within its screen: its least size is the size it asks
// for, or the room its screen has when that is less, and a window larger
// than the room shrinks into it. It fits when it is made, when it is shown
// (before it is placed) and when it moves to another screen.
#pragma once

#include <QObject>
#include <QSize>

class QWidget;

namespace cupolith {

class WindowFit : public QObject {
public:
    // Parented to the window, which it watches.
    WindowFit(QWidget& window, QSize wanted);

    // The screen's available area less the window's frame, as far as the
    // platform tells the frame; unbounded without a screen.
    static QSize RoomFor(const QWidget& window);

    void Fit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget& m_window;
    QSize m_wanted;
    bool m_followsScreen = false;
};

}  // namespace cupolith
