// The main window for keyboard and screen reader users: every control
// named as its row is (the name the messages use), each label tied to its
// field, and the Tab key's rings: the template's controls in their order,
// then the window's other controls, then the preview's buttons, one ring
// after the other on F6.
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <algorithm>

#include "ui/dialog_template.h"
#include "ui/field_controls.h"
#include "ui/focus_rings.h"
#include "ui/generator_dlg.h"
#include "ui/preview/preview_pane.h"

namespace cupolith {

namespace {

enum Ring { kTemplateRing, kWindowRing, kPreviewRing, kRingCount };

QString RowLabel(const DomeField& field) {
    return QString::fromUtf8(field.label.data(), static_cast<qsizetype>(field.label.size()));
}

// Top to bottom, then left to right, in the window's coordinates.
bool ReadsBefore(const QWidget* a, const QWidget* b) {
    const QPoint at = a->mapTo(a->window(), QPoint(0, 0));
    const QPoint bt = b->mapTo(b->window(), QPoint(0, 0));
    return at.y() != bt.y() ? at.y() < bt.y() : at.x() < bt.x();
}

}  // namespace

void CGeneratorDlg::NameControls() {
    for (const DomeField& field : DomeFields())
        if (QWidget* control = Control(ControlOf(field))) control->setAccessibleName(RowLabel(field));
    // A label whose text is a row's label stands for that row's field.
    for (const TemplateControl& entry : MainDialogTemplate()) {
        if (entry.kind != ControlKind::Label) continue;
        auto* label = findChild<QLabel*>(QString::fromLatin1(entry.name));
        const QString text = QString::fromLatin1(entry.caption).remove(QLatin1Char('&'));
        for (const DomeField& field : DomeFields())
            if (RowLabel(field) == text && label && Control(ControlOf(field)))
                label->setBuddy(Control(ControlOf(field)));
    }
}

int CGeneratorDlg::FocusRingOf(const QWidget& control) const {
    // The render's Cancel follows Save on Tab while POV-Ray works, when it
    // shows: the way out of what the user just started.
    if (m_Preview && &control == m_Preview->CancelButton()) return kTemplateRing;
    if (m_Preview && m_Preview->isAncestorOf(&control)) return kPreviewRing;
    for (const TemplateControl& entry : MainDialogTemplate())
        if (IsOnTabPath(entry) && Control(entry.id) == &control) return kTemplateRing;
    return kWindowRing;
}

void CGeneratorDlg::SetUpFocusRings() {
    m_FocusRings = std::make_unique<FocusRings>(*this, kRingCount,
                                                [this](const QWidget& control) { return FocusRingOf(control); });
    // The window's other controls in reading order, the Tab key's as well.
    QList<QWidget*> others;
    for (QWidget* control : findChildren<QWidget*>())
        if ((control->focusPolicy() & Qt::TabFocus) && FocusRingOf(*control) == kWindowRing) others.append(control);
    std::stable_sort(others.begin(), others.end(), ReadsBefore);
    for (qsizetype i = 1; i < others.size(); ++i) setTabOrder(others[i - 1], others[i]);

    const auto leap = [this](QKeyCombination keys, bool forward) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this,
                [this, forward] { m_FocusRings->Leap(forward); });
    };
    leap(QKeyCombination(Qt::Key_F6), true);
    leap(Qt::SHIFT | Qt::Key_F6, false);
}

bool CGeneratorDlg::focusNextPrevChild(bool next) {
    if (m_FocusRings && m_FocusRings->Step(next)) return true;
    return QDialog::focusNextPrevChild(next);
}

}  // namespace cupolith
