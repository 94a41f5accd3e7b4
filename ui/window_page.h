// The page of the main window: the template's controls at their places
// (and the controls added under and beside them), and the live preview. The
// page lies in a scroll area that fills the window. Where the window has
// the room, the preview stands right of the controls and takes whatever
// the window gives beyond them; on a screen too narrow for both side by
// side the preview moves below the controls, as wide as the page, and on a
// screen too low for the controls the page scrolls. Either way the controls
// keep their places relative to each other, and the control that has the
// focus is scrolled into view.
#pragma once

#include <QWidget>

class QScrollArea;

namespace cupolith {

class CWindowPage : public QWidget {
    Q_OBJECT
public:
    explicit CWindowPage(QWidget* parent = nullptr);

    // The pane the page places; the page does not own it.
    void SetPreview(QWidget* preview);

    // The size that shows everything at once with the preview beside the
    // controls at the width the template gives it: what the window opens at
    // where the screen has the room.
    QSize NaturalSize() const;
    // Whether the preview stands beside the controls at this page width.
    bool PreviewBesideAt(int width) const;

    // The scroll area the page lies in; null before it is put in one.
    QScrollArea* ScrollArea() const;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override { return NaturalSize(); }
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QSize ControlsSize() const;
    int PreviewMinimumWidth() const;
    void PlacePreview();
    void ShowFocused(QWidget* focused);

    QWidget* m_preview = nullptr;
};

// The window's scroll area with the page in it, filling `window` (which
// gets a layout for it).
CWindowPage* CreateWindowPage(QWidget& window);

}  // namespace cupolith
