// A group box drawn as the window's template expects: the frame's top line
// runs through the middle of the title, and the title stands a little in
// from the left edge on the window's background, over that line only. Qt's
// styles draw the title above the frame and from the very edge instead,
// which puts a title over the border of a group it touches on the left and
// the frame's line on the controls right under it.
#pragma once

#include <QGroupBox>

namespace cupolith {

class CGroupBox : public QGroupBox {
    Q_OBJECT
public:
    explicit CGroupBox(const QString& title, QWidget* parent = nullptr);

    // In the box's own coordinates: the y of the frame's top line, and the
    // rectangle the title covers (empty without a title).
    int FrameTop() const;
    QRect TitleRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace cupolith
