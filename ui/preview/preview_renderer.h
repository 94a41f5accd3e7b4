// The preview's software renderer: the face mesh shaded into a z-buffer,
// flat or smooth as the record asks, and the wire lines drawn over it,
// hidden where the surface is in front of them.
#pragma once

#include <QColor>
#include <QImage>
#include <QPalette>
#include <QSize>

#include <cstdint>

#include "view/orbit_camera.h"
#include "view/preview_mesh.h"

namespace cupolith {

struct PreviewStyle {
    QRgb background = qRgb(236, 239, 244);
    QRgb surface = qRgb(204, 204, 255);  // the include file's default material
    QRgb mainLine = qRgb(38, 40, 78);
    QRgb secondaryLine = qRgb(112, 118, 150);
    QRgb diagonalLine = qRgb(150, 96, 70);
    int mainLineWidth = 2;
    int secondaryLineWidth = 1;
    // Beyond this many main meridians, or half as many main parallels, the
    // main lines are drawn as thin as the others, so that a dense frame
    // does not cover the dome; their colour still tells them apart.
    std::uint64_t mostThickMeridians = 160;
};

// The style for the widget's palette: a light palette keeps the colours
// above; a dark one gets its own background and lines that stand out on it,
// so that a dark theme gives a dark pane. The dome keeps its material's
// colour either way.
PreviewStyle PreviewStyleFor(const QPalette& palette);

// Whether the palette draws dark text fields (a dark theme).
bool IsDarkPalette(const QPalette& palette);

QImage RenderPreview(const PreviewMesh& mesh, const OrbitCamera& camera, QSize size, const PreviewStyle& style = {});

}  // namespace cupolith
