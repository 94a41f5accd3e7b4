/*
 * Bounds a window's minimum and current size by its screen, again at each show and screen change.
 */
#include "ui/window_fit.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace cupolith {

WindowFit::WindowFit(QWidget& window, QSize wanted) : QObject(&window), m_window(window), m_wanted(wanted) {
    window.installEventFilter(this);
    Fit();
}

QSize WindowFit::RoomFor(const QWidget& window) {
    const QScreen* screen = window.screen();
    if (!screen) return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    // Before the native window exists the frame counts as zero, so a later Fit can find less room.
    const QMargins frame = window.windowHandle() ? window.windowHandle()->frameMargins() : QMargins();
    return screen->availableGeometry().size().shrunkBy(frame);
}

void WindowFit::Fit() {
    const QSize room = RoomFor(m_window);
    // Lowered before resizing, because a widget cannot shrink below its minimum. Wanting 900x700
    // in a room of 800x1000 gives 800x700.
    m_window.setMinimumSize(m_wanted.boundedTo(room));
    const bool filling = m_window.windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen);
    const QSize size = m_window.size();
    if (!filling && (size.width() > room.width() || size.height() > room.height()))
        m_window.resize(size.boundedTo(room));
}

bool WindowFit::eventFilter(QObject* watched, QEvent* event) {
    // The filter runs before the window's own showing, which places it.
    if (watched == &m_window && event->type() == QEvent::Show) {
        Fit();
        // The native window to connect to may not exist at construction; the flag keeps later
        // shows from connecting again.
        if (!m_followsScreen && m_window.windowHandle()) {
            connect(m_window.windowHandle(), &QWindow::screenChanged, this, &WindowFit::Fit);
            m_followsScreen = true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace cupolith
