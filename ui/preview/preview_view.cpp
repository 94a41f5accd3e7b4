/*
 * Paints the pane from one of two sources: a live render of the mesh, cached between paints, or a
 * picture handed in, which hides the live image while it is set. Mouse and wheel handlers drop the
 * picture, move the camera, mark the cache stale and ask for a repaint. The render waits until the
 * image is asked for, so several changes before the next paint can share one.
 */
#include "ui/preview/preview_view.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

#include "view/framing.h"

namespace cupolith {

PreviewView::PreviewView(QWidget* parent) : QWidget(parent) {
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setCursor(Qt::OpenHandCursor);
    setToolTip(tr("Drag to turn the dome, use the wheel to zoom, double-click to reset the view"));
    m_style = PreviewStyleFor(palette());
}

void PreviewView::SetMesh(PreviewMesh mesh) {
    m_mesh = std::move(mesh);
    m_camera.Frame(FrameMesh(m_mesh));
    // Cleared directly, not through DismissPicture(), so a new mesh emits no pictureDismissed.
    m_picture = QImage();
    Invalidate();
}

void PreviewView::ShowPicture(const QImage& picture) {
    m_picture = picture;
    update();
}

void PreviewView::ResetView() {
    m_camera.Reset();
    Invalidate();
}

// At a ratio of 1.5 a 420 by 380 widget gives 630 by 570; the floor of 1 by 1 keeps an empty
// widget from asking for an image without pixels.
QSize PreviewView::PixelSize() const { return (QSizeF(size()) * devicePixelRatioF()).toSize().expandedTo(QSize(1, 1)); }

const QImage& PreviewView::LiveImage() {
    const QSize pixels = PixelSize();
    if (!m_liveCurrent || m_live.size() != pixels) {
        // Drawn in device pixels, lines as thick as on a plain screen.
        const qreal ratio = devicePixelRatioF();
        // Scaled in a copy, since widths written back to m_style would grow again at each render;
        // at a ratio of 1.5 a width of 2 becomes 3.
        PreviewStyle style = m_style;
        style.mainLineWidth = std::max(1, qRound(m_style.mainLineWidth * ratio));
        style.secondaryLineWidth = std::max(1, qRound(m_style.secondaryLineWidth * ratio));
        m_live = RenderPreview(m_mesh, m_camera, pixels, style);
        m_live.setDevicePixelRatio(ratio);
        m_liveCurrent = true;
    }
    return m_live;
}

QImage PreviewView::Shown() {
    if (m_picture.isNull()) {
        return LiveImage();
    }
    QImage shown(PixelSize(), QImage::Format_RGB32);
    shown.fill(m_style.background);
    QPainter painter(&shown);
    // A 640 by 480 picture in a 420 by 380 pane shrinks to 420 by 315 and starts 32 pixels down,
    // with background above and below.
    const QImage scaled = m_picture.scaled(shown.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
    painter.drawImage((shown.width() - scaled.width()) / 2, (shown.height() - scaled.height()) / 2, scaled);
    painter.end();
    shown.setDevicePixelRatio(devicePixelRatioF());
    return shown;
}

void PreviewView::Invalidate() {
    m_liveCurrent = false;
    update();
}

void PreviewView::DismissPicture() {
    if (!m_picture.isNull()) {
        // Emptied before the signal, so that a slot asking ShowsPicture() already gets false.
        m_picture = QImage();
        emit pictureDismissed();
        Invalidate();
    }
}

void PreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Shown());
}

void PreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_liveCurrent = false;
}

void PreviewView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = true;
        m_lastMouse = event->position().toPoint();
        setCursor(Qt::ClosedHandCursor);
    }
}

void PreviewView::mouseMoveEvent(QMouseEvent* event) {
    if (!m_dragging) {
        return;
    }
    const QPoint now = event->position().toPoint();
    const QPoint delta = now - m_lastMouse;
    m_lastMouse = now;
    if (delta.isNull()) {
        return;
    }
    DismissPicture();
    m_camera.Orbit(delta.x(), delta.y());
    Invalidate();
}

void PreviewView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        m_dragging = false;
        setCursor(Qt::OpenHandCursor);
    }
}

void PreviewView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        DismissPicture();
        ResetView();
    }
}

void PreviewView::wheelEvent(QWheelEvent* event) {
    // Qt reports a usual wheel notch as 120, so a delta of 60 zooms by half a step.
    const double steps = event->angleDelta().y() / 120.0;
    if (steps != 0.0) {
        DismissPicture();
        m_camera.Zoom(steps);
        Invalidate();
    }
    event->accept();
}

void PreviewView::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        m_style = PreviewStyleFor(palette());
        Invalidate();
    }
}

}  // namespace cupolith
