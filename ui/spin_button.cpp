/*
 * Steps the number in a line edit up or down. Mouse presses, the repeat timer, arrow keys caught
 * in the field and screen reader actions all go through Step, so the same filter, range and signal
 * apply to each. The field's text is the source of the number, and m_position only stands in when
 * that text cannot be read. m_pressed and m_repeat together carry a held button from press to
 * release.
 */
#include "ui/spin_button.h"

#include <QAccessibleWidget>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include "params/field_numbers.h"

namespace cupolith {

namespace {

// A press steps at once, again after 400 ms, then every 60 ms: held for one second, that is about
// 12 steps.
constexpr int kFirstRepeatMs = 400;
constexpr int kRepeatMs = 60;

// What a screen reader is told of a spin button.
class SpinButtonAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit SpinButtonAccessible(CSpinButton* spin) : QAccessibleWidget(spin, QAccessible::SpinBox) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        // The cast matters: with two base classes, the value interface lies at another address
        // than the object's first base, and a void* cannot be adjusted later.
        if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Named as its field, unless it has a name of its own.
    QString text(QAccessible::Text kind) const override {
        if (kind == QAccessible::Name && widget()->accessibleName().isEmpty()) {
            // Without an accessible field, the name falls through to the base class.
            if (QAccessibleInterface* field = QAccessible::queryAccessibleInterface(Spin()->Buddy()))
                return field->text(QAccessible::Name);
        }
        if (kind == QAccessible::Value) return QString::number(Spin()->Position());
        return QAccessibleWidget::text(kind);
    }

    QStringList actionNames() const override { return {increaseAction(), decreaseAction()}; }
    void doAction(const QString& action) override {
        // Step may still refuse the action or leave the field unchanged.
        if (action == increaseAction()) Spin()->Step(1);
        if (action == decreaseAction()) Spin()->Step(-1);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

    QVariant currentValue() const override { return Spin()->Position(); }
    // The number is typed into the field; the spin button only steps it.
    void setCurrentValue(const QVariant&) override {}
    QVariant maximumValue() const override { return Spin()->Maximum(); }
    QVariant minimumValue() const override { return Spin()->Minimum(); }
    QVariant minimumStepSize() const override { return 1; }

private:
    CSpinButton* Spin() const { return static_cast<CSpinButton*>(widget()); }
};

// Null for other classes lets Qt go on to its other factories.
QAccessibleInterface* SpinButtonAccessibleFactory(const QString&, QObject* object) {
    auto* spin = qobject_cast<CSpinButton*>(object);
    return spin ? new SpinButtonAccessible(spin) : nullptr;
}

}  // namespace

CSpinButton::CSpinButton(QLineEdit* buddy, QWidget* parent) : QWidget(parent), m_buddy(buddy) {
    // A static local is initialised once, so the factory is installed with the first spin button
    // and not again for later ones.
    static const bool accessible = (QAccessible::installFactory(SpinButtonAccessibleFactory), true);
    (void)accessible;
    // The button takes no keyboard focus itself; the arrow keys reach it through the filter on the
    // field.
    setFocusPolicy(Qt::NoFocus);
    m_buddy->installEventFilter(this);
    connect(&m_repeat, &QTimer::timeout, this, &CSpinButton::Repeat);
}

void CSpinButton::SetRange(std::uint32_t min, std::uint32_t max) {
    m_min = min;
    m_max = max;
    // Needs min <= max. The field's text stays as it is; Position clamps it when it is next read.
    m_position = qBound(m_min, m_position, m_max);
}

std::uint32_t CSpinButton::Position() const {
    const auto shown = ParseCount(m_buddy->text().toStdString());
    return shown ? qBound(m_min, *shown, m_max) : m_position;
}

bool CSpinButton::Step(int direction) {
    // Asked before Position reads the field, so a change the filter makes to the text counts in
    // this step.
    if (m_mayStep && !m_mayStep()) return false;
    const std::uint32_t current = Position();
    std::uint32_t next = current;
    if (direction > 0) {
        // Comparing before adding or subtracting keeps the unsigned value from overflowing at
        // either end. With 0 to 100 and wrapping, up from 100 gives 0 and down from 0 gives 100.
        if (current < m_max)
            next = current + 1;
        else if (m_wrap)
            next = m_min;
    } else if (direction < 0) {
        if (current > m_min)
            next = current - 1;
        else if (m_wrap)
            next = m_max;
    }
    m_position = next;
    const QString text = QString::fromStdString(FormatCount(next));
    // Texts are compared, not numbers: with a maximum of 50 and no wrapping, a field showing 80
    // steps up to 50 and counts as changed, although current and next are both 50.
    if (text == m_buddy->text()) return false;
    m_buddy->setText(text);
    emit stepped();
    return true;
}

void CSpinButton::AttachTo(QRect buddyRect, int width) {  // a copy: resizing the buddy moves its geometry()
    m_buddy->setGeometry(buddyRect.x(), buddyRect.y(), buddyRect.width() - width, buddyRect.height());
    // QRect::right() is x + width - 1, hence the + 1. A buddy at x 10, 60 wide, with a control 15
    // wide keeps 45 pixels, and the control starts at 55.
    setGeometry(buddyRect.right() + 1 - width, buddyRect.y(), width, buddyRect.height());
}

QRect CSpinButton::UpRect() const { return QRect(0, 0, width(), height() / 2); }
// The lower half takes the odd pixel: a height of 21 splits into 10 and 11.
QRect CSpinButton::DownRect() const { return QRect(0, height() / 2, width(), height() - height() / 2); }

void CSpinButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const struct {
        QRect rect;
        QStyle::PrimitiveElement arrow;
        int direction;
    } halves[] = {{UpRect(), QStyle::PE_IndicatorArrowUp, 1}, {DownRect(), QStyle::PE_IndicatorArrowDown, -1}};
    for (const auto& half : halves) {
        QStyleOptionButton button;
        button.initFrom(this);
        button.rect = half.rect;
        // While m_pressed is 0 it matches neither direction, so both halves are raised.
        button.state |= (m_pressed == half.direction) ? QStyle::State_Sunken : QStyle::State_Raised;
        style()->drawPrimitive(QStyle::PE_PanelButtonBevel, &button, &painter, this);
        QStyleOption arrow;
        arrow.initFrom(this);
        arrow.rect = half.rect.adjusted(2, 1, -2, -1);
        style()->drawPrimitive(half.arrow, &arrow, &painter, this);
    }
}

void CSpinButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    // Set before Step, which may let other events run: a release handled meanwhile puts it back to
    // 0, and the check below then starts no timer.
    m_pressed = UpRect().contains(event->position().toPoint()) ? 1 : -1;
    update();
    Step(m_pressed);
    // A step may have shown a message box that took the release.
    if (m_pressed != 0 && (QGuiApplication::mouseButtons() & Qt::LeftButton))
        m_repeat.start(kFirstRepeatMs);
    else
        m_pressed = 0;
}

void CSpinButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_pressed = 0;
    m_repeat.stop();
    update();
}

void CSpinButton::Repeat() {
    // The real button state is asked as well, since a release that went to another window would
    // otherwise leave the steps running.
    if (m_pressed == 0 || !(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        m_pressed = 0;
        m_repeat.stop();
        update();
        return;
    }
    m_repeat.setInterval(kRepeatMs);
    Step(m_pressed);
}

bool CSpinButton::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_buddy && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Arrow keys can carry the keypad modifier, so it is let through; combinations such as
        // Shift+Up stay with the field.
        if (key->modifiers() == Qt::NoModifier || key->modifiers() == Qt::KeypadModifier) {
            if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
                Step(key->key() == Qt::Key_Up ? 1 : -1);
                // The key is consumed even when Step changed nothing.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace cupolith
