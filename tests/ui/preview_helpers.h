// Helpers for the tests of the window's preview: waiting for it to follow
// an edit, choosing list entries with the keyboard, the painted outline of
// an image, and an environment variable set for one scope.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QByteArray>
#include <QComboBox>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <vector>

#include <QLabel>

#include "ui/preview/preview_pane.h"
#include "ui/preview/preview_renderer.h"
#include "ui/preview/preview_view.h"

namespace cupolith {

// The debounce is 60 ms; a sanitizer build on a loaded machine may take
// far longer to sample and draw.
constexpr int kPreviewWaitMs = 10000;

inline bool WaitForPreview(PreviewPane* pane) {
    return QTest::qWaitFor([pane] { return !pane->UpdatePending(); }, kPreviewWaitMs);
}

// Moves the list's selection to the label with the arrow keys, as a user
// does with the keyboard; false when the label is not in the list.
inline bool ChooseByKeys(QComboBox* list, const QString& label) {
    const int target = list->findText(label);
    if (target < 0) return false;
    list->setFocus();
    for (int steps = 0; steps < list->count() && list->currentIndex() != target; ++steps)
        QTest::keyClick(list, list->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    return list->currentIndex() == target;
}

// The first and last painted column of one row of an image.
struct RowSpan {
    int left = -1;
    int right = -1;
    bool Painted() const { return left >= 0; }
    double Middle() const { return (left + right) * 0.5; }
    int Width() const { return right - left + 1; }
};

inline std::vector<RowSpan> PaintedRows(const QImage& image) {
    const QRgb background = PreviewStyle{}.background & 0xffffff;
    std::vector<RowSpan> rows(static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if ((image.pixel(x, y) & 0xffffff) == background) continue;
            RowSpan& row = rows[static_cast<std::size_t>(y)];
            if (row.left < 0) row.left = x;
            row.right = x;
        }
    }
    return rows;
}

// A drag with the left button, in one move.
inline void Drag(QWidget* widget, QPoint from, QPoint to) {
    QTest::mousePress(widget, Qt::LeftButton, Qt::NoModifier, from);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), widget->mapToGlobal(QPointF(to)), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
    QTest::mouseRelease(widget, Qt::LeftButton, Qt::NoModifier, to);
}

class ScopedEnvironment {
public:
    // Sets the variable, or unsets it for a null value.
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name), m_had(qEnvironmentVariableIsSet(name)), m_old(qgetenv(name)) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    ~ScopedEnvironment() {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

}  // namespace cupolith
