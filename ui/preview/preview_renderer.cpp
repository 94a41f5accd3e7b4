/*
 * Draws a preview mesh into an image in software, with a depth buffer. RenderPreview projects the
 * mesh through the camera, fills the triangles first and then draws the grid lines over them. The
 * triangles record the nearest surface at each pixel; the lines only test against that record, so
 * they have to come second. Depth is kept as its inverse throughout, which makes a larger value
 * nearer and zero infinitely far. PreviewStyleFor supplies colours that suit a light or a dark
 * palette.
 */
#include "ui/preview/preview_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace cupolith {

namespace {

// The light comes from behind the viewer's left shoulder, in camera axes
// (right, up, forward); both sides of a face are lit alike, so an inverted
// or open shape never shows black.
constexpr double kLight[3] = {-0.36, 0.52, -0.775};
// The two shares add up to 1, so a face square to the light keeps about its full colour and one
// edge-on to it keeps 0.24 of it.
constexpr double kAmbient = 0.24;
constexpr double kDiffuse = 0.76;
// A line within this fraction of the surface's depth counts as on it.
constexpr double kLineDepthBias = 0.004;

struct Vertex {
    float x;
    float y;
    float inverseDepth;  // 1 / depth: linear across the screen
    bool visible;
};

// The normal may have any length, since it is divided out here. The negated test also catches a
// length that is not a number, so a degenerate face gets the ambient light alone.
float Lighting(const PovVector& normal) {
    const double length = std::sqrt(normal.x * normal.x + normal.y * normal.y + normal.z * normal.z);
    if (!(length > 0.0)) {
        return static_cast<float>(kAmbient);
    }
    const double cosine = (normal.x * kLight[0] + normal.y * kLight[1] + normal.z * kLight[2]) / length;
    return static_cast<float>(kAmbient + kDiffuse * std::fabs(cosine));
}

QRgb Shade(QRgb colour, float light) {
    // Adding 0.5 rounds to the nearest value: 201 at light 0.5 gives 101. The cap is needed
    // because kLight is a hair longer than 1, so the light can slightly exceed 1.
    auto channel = [light](int c) { return std::min(255, static_cast<int>(c * light + 0.5f)); };
    return qRgb(channel(qRed(colour)), channel(qGreen(colour)), channel(qBlue(colour)));
}

// Holds a reference to the image and a raw pointer to its pixels, so the image must outlive it and
// must not be reallocated meanwhile. The width and height are declared before the depth buffer
// because its size is computed from them.
class Rasterizer {
public:
    Rasterizer(QImage& image, QRgb background)
        : m_image(image),
          m_width(image.width()),
          m_height(image.height()),
          m_depth(static_cast<std::size_t>(m_width) * m_height, 0.0f) {
        m_image.fill(background);
        m_pixels = reinterpret_cast<QRgb*>(m_image.bits());
        // Rows are addressed in pixels of four bytes, so the image must have a 32-bit format. The
        // stride comes from the image, as a row may be longer than its width.
        m_stride = m_image.bytesPerLine() / 4;
    }

    // Intensity interpolated across the triangle (equal for flat shading).
    void Triangle(const Vertex& a, const Vertex& b, const Vertex& c, float la, float lb, float lc, QRgb colour) {
        // A triangle with one unusable corner is left out whole; it is not cut at the near plane.
        if (!a.visible || !b.visible || !c.visible) {
            return;
        }
        // This is twice the signed area, and its sign depends on the winding. Dividing the weights
        // by it makes them positive inside for either winding, so no face is dropped for facing
        // away. For (0,0), (4,0), (0,4) it is 16, and -16 with two corners swapped.
        const float area = Edge(a, b, c.x, c.y);
        if (area == 0.0f || !std::isfinite(area)) {
            return;
        }
        const int y0 = std::max(0, static_cast<int>(std::floor(std::min({a.y, b.y, c.y}))));
        const int y1 = std::min(m_height - 1, static_cast<int>(std::ceil(std::max({a.y, b.y, c.y}))));
        // The bounds in x stay floats until they are cut to the image, so that a corner far off
        // screen is not converted to an int.
        const float xMin = std::max(0.0f, std::floor(std::min({a.x, b.x, c.x})));
        const float xMax = std::min(static_cast<float>(m_width - 1), std::ceil(std::max({a.x, b.x, c.x})));
        if (y0 > y1 || xMin > xMax) {
            return;
        }
        // The barycentric weights of a and b are linear in x and y; the
        // weight of c is what they leave.
        const float inverseArea = 1.0f / area;
        const float wa_dx = -(c.y - b.y) * inverseArea;
        const float wa_dy = (c.x - b.x) * inverseArea;
        const float wb_dx = -(a.y - c.y) * inverseArea;
        const float wb_dy = (a.x - c.x) * inverseArea;
        const float wa_00 = Edge(b, c, 0.0f, 0.0f) * inverseArea;
        const float wb_00 = Edge(c, a, 0.0f, 0.0f) * inverseArea;
        const bool flat = la == lb && lb == lc;
        const QRgb flatColour = flat ? Shade(colour, la) : 0;
        for (int y = y0; y <= y1; ++y) {
            const float py = y + 0.5f;
            const float wa_row = wa_00 + wa_dy * py;
            const float wb_row = wb_00 + wb_dy * py;
            // The pixel centres of this row inside all three edges.
            float left = xMin + 0.5f;
            float right = xMax + 0.5f;
            // Each weight cuts the span where it turns negative. For the corners (0,0), (4,0),
            // (0,4) and the row at 0.5, the weight of a is 0.875 - 0.25 x, so the right end
            // becomes 3.5.
            if (!Clip(wa_row, wa_dx, left, right) || !Clip(wb_row, wb_dx, left, right) ||
                !Clip(1.0f - wa_row - wb_row, -wa_dx - wb_dx, left, right)) {
                continue;
            }
            // Only pixels whose centre lies in the span are taken. A span from 3.2 to 7.2 gives
            // pixels 3 to 6, with centres at 3.5 and 6.5.
            const int xl = std::max(static_cast<int>(xMin), static_cast<int>(std::ceil(left - 0.5f)));
            const int xr = std::min(static_cast<int>(xMax), static_cast<int>(std::floor(right - 0.5f)));
            QRgb* row = m_pixels + static_cast<std::ptrdiff_t>(y) * m_stride;
            float* depthRow = m_depth.data() + static_cast<std::ptrdiff_t>(y) * m_width;
            for (int x = xl; x <= xr; ++x) {
                const float px = x + 0.5f;
                // The slack in Clip lets a weight fall just below zero. Clamping keeps depth and
                // light between the values at the corners.
                const float wa = std::clamp(wa_row + wa_dx * px, 0.0f, 1.0f);
                const float wb = std::clamp(wb_row + wb_dx * px, 0.0f, 1.0f - wa);
                const float wc = 1.0f - wa - wb;
                const float z = wa * a.inverseDepth + wb * b.inverseDepth + wc * c.inverseDepth;
                // At equal depth the triangle drawn first keeps the pixel.
                if (z <= depthRow[x]) {
                    continue;
                }
                depthRow[x] = z;
                row[x] = flat ? flatColour : Shade(colour, wa * la + wb * lb + wc * lc);
            }
        }
    }

    void Line(const Vertex& a, const Vertex& b, QRgb colour, int width) {
        if (!a.visible || !b.visible) {
            return;
        }
        const float dx = b.x - a.x;
        const float dy = b.y - a.y;
        const int steps = static_cast<int>(std::ceil(std::max(std::fabs(dx), std::fabs(dy))));
        if (steps > 4 * (m_width + m_height) || !std::isfinite(dx) || !std::isfinite(dy)) {
            return;  // far off screen; not worth walking
        }
        const bool steep = std::fabs(dy) > std::fabs(dx);
        const float step = steps == 0 ? 0.0f : 1.0f / static_cast<float>(steps);
        const float sx = dx * step;
        const float sy = dy * step;
        const float sz = (b.inverseDepth - a.inverseDepth) * step;
        for (int s = 0; s <= steps; ++s) {
            const float x = a.x + sx * s;
            const float y = a.y + sy * s;
            const float z = a.inverseDepth + sz * s;
            const int ix = static_cast<int>(std::floor(x));
            const int iy = static_cast<int>(std::floor(y));
            for (int k = 0; k < width; ++k) {
                // Thicken across the line's main direction.
                Plot(steep ? ix + k : ix, steep ? iy : iy + k, z, colour);
            }
        }
    }

private:
    // Narrows [left, right] to where w0 + dw x >= 0; false when empty.
    static bool Clip(float w0, float dw, float& left, float& right) {
        // A hair of slack, so that neighbouring triangles leave no cracks.
        constexpr float kSlack = 1e-5f;
        // The sign of the slope tells which end moves: a weight of -2 + 0.5 x moves the left end
        // to about 4. With no slope the weight is the same along the whole row, so the row is kept
        // or dropped as one.
        if (dw > 0.0f) {
            left = std::max(left, (-kSlack - w0) / dw);
        } else if (dw < 0.0f) {
            right = std::min(right, (-kSlack - w0) / dw);
        } else if (w0 < -kSlack) {
            return false;
        }
        return left <= right;
    }

    static float Edge(const Vertex& p, const Vertex& q, float x, float y) {
        return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
    }

    void Plot(int x, int y, float inverseDepth, QRgb colour) {
        if (x < 0 || y < 0 || x >= m_width || y >= m_height) {
            return;
        }
        const float surface = m_depth[static_cast<std::size_t>(y) * m_width + x];
        // With a bias of 0.004, a line at depth 10 shows over a surface at 9.97 but is hidden by
        // one at 9.9. The depth buffer is not changed, so among the lines the one drawn last wins.
        if (inverseDepth * (1.0f + static_cast<float>(kLineDepthBias)) < surface) {
            return;
        }
        m_pixels[static_cast<std::ptrdiff_t>(y) * m_stride + x] = colour;
    }

    QImage& m_image;
    int m_width;
    int m_height;
    std::vector<float> m_depth;  // nearest inverse depth so far; 0 is empty
    QRgb* m_pixels = nullptr;
    std::ptrdiff_t m_stride = 0;
};

Vertex ToVertex(const OrbitCamera::Projection& projection, const Point3& p) {
    const ScreenPoint s = projection.Project(p);
    // Points at or before the near depth, or without finite screen coordinates, are marked
    // invisible, and Triangle and Line then skip whatever uses them.
    const bool visible = s.depth > projection.NearDepth() && std::isfinite(s.x) && std::isfinite(s.y);
    return {static_cast<float>(s.x), static_cast<float>(s.y), visible ? static_cast<float>(1.0 / s.depth) : 0.0f,
            visible};
}

Point3 FaceNormal(const Point3& a, const Point3& b, const Point3& c) {
    const Point3 e{b.x - a.x, b.y - a.y, b.z - a.z};
    const Point3 f{c.x - a.x, c.y - a.y, c.z - a.z};
    return {e.y * f.z - e.z * f.y, e.z * f.x - e.x * f.z, e.x * f.y - e.y * f.x};
}

void DrawFaces(Rasterizer& raster, const PreviewMesh& mesh, const OrbitCamera::Projection& projection,
               const PreviewStyle& style) {
    std::vector<Vertex> vertices(mesh.nodes.size());
    for (std::size_t k = 0; k < mesh.nodes.size(); ++k) {
        // Nodes that are not finite still take a place, because the triangles refer to nodes by
        // index.
        vertices[k] = mesh.nodeFinite[k] ? ToVertex(projection, mesh.nodes[k]) : Vertex{0, 0, 0, false};
    }
    std::vector<float> nodeLight;
    if (mesh.smooth) {
        // Light is computed once for each node and shared by the triangles that meet there. Nodes
        // without a usable normal keep 0, which is never read, since their triangles are shaded
        // flat below.
        nodeLight.resize(mesh.nodes.size(), 0.0f);
        for (std::size_t k = 0; k < mesh.nodes.size(); ++k) {
            if (mesh.nodeNormalUsable[k]) {
                nodeLight[k] = Lighting(projection.ToCamera(mesh.normals[k]));
            }
        }
    }
    for (const PreviewTriangle& t : mesh.triangles) {
        // As in the include file, a triangle with an unusable corner
        // normal is shaded flat.
        if (mesh.smooth && mesh.nodeNormalUsable[t.a] && mesh.nodeNormalUsable[t.b] && mesh.nodeNormalUsable[t.c]) {
            raster.Triangle(vertices[t.a], vertices[t.b], vertices[t.c], nodeLight[t.a], nodeLight[t.b], nodeLight[t.c],
                            style.surface);
        } else {
            const float light =
                Lighting(projection.ToCamera(FaceNormal(mesh.nodes[t.a], mesh.nodes[t.b], mesh.nodes[t.c])));
            raster.Triangle(vertices[t.a], vertices[t.b], vertices[t.c], light, light, light, style.surface);
        }
    }
}

void DrawLines(Rasterizer& raster, const PreviewMesh& mesh, const OrbitCamera::Projection& projection,
               const PreviewStyle& style) {
    // Diagonals first, then secondary lines, then main lines on top.
    const auto pass = [&](auto wanted, QRgb colour, int width) {
        for (const PreviewLine& line : mesh.lines) {
            if (wanted(line)) {
                raster.Line(ToVertex(projection, line.a), ToVertex(projection, line.b), colour, width);
            }
        }
    };
    const auto diagonal = [](const PreviewLine& l) {
        return l.kind == PreviewLineKind::MainDiagonal || l.kind == PreviewLineKind::SecondaryDiagonal;
    };
    pass(diagonal, style.diagonalLine, style.secondaryLineWidth);
    pass([&](const PreviewLine& l) { return !diagonal(l) && !l.main; }, style.secondaryLine, style.secondaryLineWidth);
    // When the main lines are many, thick ones would run together, so they are drawn thin.
    // Parallels count double: with a limit of 40, either 41 meridians or 21 parallels are enough.
    const bool dense =
        mesh.mainMeridianLines > style.mostThickMeridians || 2 * mesh.mainParallelLines > style.mostThickMeridians;
    pass([&](const PreviewLine& l) { return !diagonal(l) && l.main; }, style.mainLine,
         dense ? style.secondaryLineWidth : style.mainLineWidth);
}

}  // namespace

// Lightness runs from 0 to 255, so the palette counts as dark below the middle. The pane's note
// uses the same test and so changes together with the drawing.
bool IsDarkPalette(const QPalette& palette) { return palette.color(QPalette::Base).lightness() < 128; }

PreviewStyle PreviewStyleFor(const QPalette& palette) {
    PreviewStyle style;
    if (!IsDarkPalette(palette)) {
        return style;
    }
    const QColor base = palette.color(QPalette::Base);
    const QColor text = palette.color(QPalette::Text);
    // A share of the way from the background to the text colour.
    auto towardText = [&](double share) {
        // With a background channel of 30 and a text channel of 230, a share of 0.6 gives 150. The
        // result stays between the two, so it needs no clamping.
        auto channel = [share](int from, int to) { return static_cast<int>(from + (to - from) * share + 0.5); };
        return qRgb(channel(base.red(), text.red()), channel(base.green(), text.green()),
                    channel(base.blue(), text.blue()));
    };
    // Fields not set here, the surface colour and the line widths among them, keep their defaults
    // in the dark style too.
    style.background = base.rgb();
    style.mainLine = towardText(0.95);
    style.secondaryLine = towardText(0.6);
    style.diagonalLine = qRgb(222, 150, 112);
    return style;
}

QImage RenderPreview(const PreviewMesh& mesh, const OrbitCamera& camera, QSize size, const PreviewStyle& style) {
    // An empty size is raised to one pixel, so that there is a valid image to draw into. The
    // projection below takes its size from the image for the same reason.
    QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    Rasterizer raster(image, style.background);
    const OrbitCamera::Projection projection(camera, image.width(), image.height());
    DrawFaces(raster, mesh, projection, style);
    DrawLines(raster, mesh, projection, style);
    return image;
}

}  // namespace cupolith
