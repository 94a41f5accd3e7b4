#include "ui/dialog_units.h"

#include <QFontMetrics>

namespace cupolith {

namespace {

// Rounded units * pixels / divisor, as integer arithmetic gives it on both
// sides of zero.
int Scale(int units, int pixels, int divisor) {
    const long long product = static_cast<long long>(units) * pixels;
    const long long half = divisor / 2;
    return static_cast<int>(product >= 0 ? (product + half) / divisor : (product - half) / divisor);
}

}  // namespace

DialogUnits::DialogUnits(const QFont& font) {
    const QFontMetrics metrics(font);
    // The average over the 52 Latin letters, rounded, is a steadier width
    // than the font's own average, which some fonts do not fill in.
    const int letters =
        metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    m_charWidth = qMax(1, (letters / 26 + 1) / 2);
    m_charHeight = qMax(1, metrics.height());
}

int DialogUnits::ToPixelsX(int units) const { return Scale(units, m_charWidth, 4); }
int DialogUnits::ToPixelsY(int units) const { return Scale(units, m_charHeight, 8); }

QRect DialogUnits::ToPixels(const DialogRect& rect) const {
    const int left = ToPixelsX(rect.x);
    const int top = ToPixelsY(rect.y);
    // Right and bottom edges are converted themselves, so that neighbouring
    // controls meet without gaps from rounding.
    return QRect(left, top, ToPixelsX(rect.x + rect.w) - left, ToPixelsY(rect.y + rect.h) - top);
}

}  // namespace cupolith
