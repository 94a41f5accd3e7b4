// Dialog units: positions and sizes measured in the dialog font, so that a
// window keeps its proportions at any font size or screen density. A
// horizontal unit is a quarter of the font's average character width, a
// vertical unit an eighth of its character height.
#pragma once

#include <QFont>
#include <QRect>
#include <QSize>

namespace cupolith {

struct DialogRect {
    int x, y, w, h;
};

class DialogUnits {
public:
    explicit DialogUnits(const QFont& font);

    int ToPixelsX(int units) const;
    int ToPixelsY(int units) const;
    QRect ToPixels(const DialogRect& rect) const;
    QSize ToPixels(int w, int h) const { return QSize(ToPixelsX(w), ToPixelsY(h)); }

    int AverageCharWidth() const { return m_charWidth; }
    int CharHeight() const { return m_charHeight; }

private:
    int m_charWidth;
    int m_charHeight;
};

}  // namespace cupolith
