// A check box whose box stands at the right edge of the control, with its
// text at the left, so that a column of boxes lines up with the fields
// beside it. The whole control takes the click.
#pragma once

#include <QCheckBox>

namespace cupolith {

class CLeftTextCheckBox : public QCheckBox {
    Q_OBJECT
public:
    CLeftTextCheckBox(const QString& text, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;
};

}  // namespace cupolith
