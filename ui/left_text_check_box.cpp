#include "ui/left_text_check_box.h"

#include <QStyleOptionButton>
#include <QStylePainter>

namespace cupolith {

CLeftTextCheckBox::CLeftTextCheckBox(const QString& text, QWidget* parent) : QCheckBox(text, parent) {
    // Right to left puts the box at the right edge; the painting below keeps
    // the text itself where a reader of left-to-right text expects it.
    setLayoutDirection(Qt::RightToLeft);
    // A screen reader says the text, not the blanks that pad it.
    setAccessibleName(text.trimmed().remove(QLatin1Char('&')));
}

void CLeftTextCheckBox::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);

    QStyleOptionButton box = option;
    box.rect = style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, this);
    painter.drawPrimitive(QStyle::PE_IndicatorCheckBox, box);

    QStyleOptionButton label = option;
    label.direction = Qt::LeftToRight;
    label.text = option.text.trimmed();
    label.rect = QRect(0, 0, box.rect.left() - 2, height());
    painter.drawControl(QStyle::CE_CheckBoxLabel, label);

    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        focus.rect = painter.fontMetrics()
                         .boundingRect(label.rect, Qt::AlignLeft | Qt::AlignVCenter, label.text)
                         .adjusted(-1, 0, 1, 0);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

bool CLeftTextCheckBox::hitButton(const QPoint& pos) const { return rect().contains(pos); }

}  // namespace cupolith
