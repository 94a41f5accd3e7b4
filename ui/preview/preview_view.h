// The drawing area of the preview: the live image of the dome, turned with
// the mouse, or a picture rendered by POV-Ray. It never takes the keyboard
// focus, so the dialog's fields keep it while the user looks around.
#pragma once

#include <QImage>
#include <QPoint>
#include <QWidget>

#include "ui/preview/preview_renderer.h"
#include "view/orbit_camera.h"
#include "view/preview_mesh.h"

namespace cupolith {

class PreviewView : public QWidget {
    Q_OBJECT

public:
    explicit PreviewView(QWidget* parent = nullptr);

    // A new mesh to draw; the view keeps its angles and zoom and leaves a
    // rendered picture, which no longer shows this dome.
    void SetMesh(PreviewMesh mesh);
    const PreviewMesh& Mesh() const { return m_mesh; }

    // Shows a POV-Ray picture, scaled to fit, until the next mesh, drag or
    // double-click.
    void ShowPicture(const QImage& picture);
    bool ShowsPicture() const { return !m_picture.isNull(); }

    // The live image at the view's current size, drawn when something
    // changed since the last time.
    const QImage& LiveImage();
    // What the view shows now: the live image or the scaled picture.
    QImage Shown();

    OrbitCamera& Camera() { return m_camera; }
    void ResetView();

    QSize sizeHint() const override { return {420, 380}; }
    QSize minimumSizeHint() const override { return {160, 140}; }

signals:
    // The user left the picture for the live view.
    void pictureDismissed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QSize PixelSize() const;
    void Invalidate();
    void DismissPicture();

    PreviewMesh m_mesh;
    OrbitCamera m_camera;
    PreviewStyle m_style;
    QImage m_live;
    bool m_liveCurrent = false;
    QImage m_picture;
    bool m_dragging = false;
    QPoint m_lastMouse;
};

}  // namespace cupolith
