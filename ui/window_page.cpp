#include "ui/window_page.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/face_format_choice.h"

namespace cupolith {

namespace {

// Room kept between a control brought into view and the page's visible edge.
constexpr int kShowMarginUnits = 4;

}  // namespace

CWindowPage::CWindowPage(QWidget* parent) : QWidget(parent) {
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { ShowFocused(now); });
}

void CWindowPage::SetPreview(QWidget* preview) {
    m_preview = preview;
    PlacePreview();
    updateGeometry();
}

// The template's controls and the Format group under them, with their
// margins: the part of the page that never changes.
QSize CWindowPage::ControlsSize() const { return DialogUnits(font()).ToPixels(kDialogWidthUnits, kWindowHeightUnits); }

QSize CWindowPage::NaturalSize() const { return DialogUnits(font()).ToPixels(kWindowWidthUnits, kWindowHeightUnits); }

// Wide enough for all the pane's buttons side by side, those shown only
// while POV-Ray works included, so that the pane stays where it is when a
// render starts or ends.
int CWindowPage::PreviewMinimumWidth() const {
    if (!m_preview) return 0;
    const int spacing = qMax(0, style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing));
    int width = 0;
    for (const QAbstractButton* button : m_preview->findChildren<QAbstractButton*>())
        width += button->sizeHint().width() + spacing;
    return width;
}

bool CWindowPage::PreviewBesideAt(int width) const {
    const DialogUnits units(font());
    return width >= ControlsSize().width() + PreviewMinimumWidth() + units.ToPixelsX(kPreviewMarginUnits);
}

int CWindowPage::heightForWidth(int width) const {
    if (!m_preview || PreviewBesideAt(width)) return ControlsSize().height();
    // Below: as high as it stands beside them, and the bottom margin.
    const DialogUnits units(font());
    const int bottomMargin = units.ToPixelsY(kPreviewMarginUnits);
    const int besideHeight = NaturalSize().height() - units.ToPixelsY(kPreviewPaneRect.y) - bottomMargin;
    return ControlsSize().height() + besideHeight + bottomMargin;
}

QSize CWindowPage::minimumSizeHint() const {
    const int margins = 2 * DialogUnits(font()).ToPixelsX(kPreviewMarginUnits);
    return QSize(qMax(ControlsSize().width(), PreviewMinimumWidth() + margins), ControlsSize().height());
}

void CWindowPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    PlacePreview();
}

void CWindowPage::PlacePreview() {
    if (!m_preview) return;
    const DialogUnits units(font());
    const int margin = units.ToPixelsX(kPreviewMarginUnits);
    const int bottomMargin = units.ToPixelsY(kPreviewMarginUnits);
    if (PreviewBesideAt(width())) {
        // From the top of the group boxes down to the bottom margin.
        const QPoint corner = units.ToPixels(kPreviewPaneRect).topLeft();
        m_preview->setGeometry(corner.x(), corner.y(), width() - corner.x() - margin,
                               height() - corner.y() - bottomMargin);
    } else {
        const int top = ControlsSize().height();
        m_preview->setGeometry(margin, top, width() - 2 * margin, height() - top - bottomMargin);
    }
}

QScrollArea* CWindowPage::ScrollArea() const {
    // The page lies in the area's viewport.
    QWidget* viewport = parentWidget();
    return viewport ? qobject_cast<QScrollArea*>(viewport->parentWidget()) : nullptr;
}

void CWindowPage::ShowFocused(QWidget* focused) {
    QScrollArea* area = ScrollArea();
    if (!area || !focused || !isAncestorOf(focused)) return;
    const DialogUnits units(font());
    area->ensureWidgetVisible(focused, units.ToPixelsX(kShowMarginUnits), units.ToPixelsY(kShowMarginUnits));
}

CWindowPage* CreateWindowPage(QWidget& window) {
    auto* area = new QScrollArea(&window);
    area->setObjectName(QStringLiteral("pageScroller"));
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    // Tab goes from control to control, never to the area or its bars.
    area->setFocusPolicy(Qt::NoFocus);
    for (QScrollBar* bar : {area->horizontalScrollBar(), area->verticalScrollBar()}) bar->setFocusPolicy(Qt::NoFocus);
    auto* page = new CWindowPage;
    page->setObjectName(QStringLiteral("page"));
    area->setWidget(page);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(area);
    return page;
}

}  // namespace cupolith
