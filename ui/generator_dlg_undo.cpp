// Undo and redo of the window's values (Edit > Undo, Ctrl+Z, and Redo,
// Ctrl+Shift+Z). Each
// committed change is one step: a list choice, a click on a check box, a
// spin step, a field left (or Enter in it), a load. A step keeps what every
// control shows together with the values behind them (the fields' members,
// the record with its catalogue indices and totals), so that going back
// shows the window exactly as it was, a text that did not read included.
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>

#include "ui/data_exchange.h"
#include "ui/dialog_template.h"
#include "ui/generator_dlg.h"
#include "ui/spin_button.h"

namespace cupolith {

namespace {

const QString kChecked = QStringLiteral("1");
const QString kClear = QStringLiteral("0");

}  // namespace

void CGeneratorDlg::SetUpUndo() {
    // After the window's own handlers, so that a step holds what they made
    // of the change (a total, the other output box turned back on).
    for (const TemplateControl& entry : MainDialogTemplate()) {
        if (entry.id < 0) continue;
        QWidget* control = Control(entry.id);
        if (auto* list = qobject_cast<QComboBox*>(control))
            connect(list, &QComboBox::currentIndexChanged, this, &CGeneratorDlg::CommitStep);
        else if (auto* field = qobject_cast<QLineEdit*>(control))
            connect(field, &QLineEdit::editingFinished, this, &CGeneratorDlg::CommitStep);
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            connect(box, &QCheckBox::clicked, this, &CGeneratorDlg::CommitStep);
        else if (auto* spin = qobject_cast<CSpinButton*>(control))
            connect(spin, &CSpinButton::stepped, this, &CGeneratorDlg::CommitStep);
    }
}

bool CGeneratorDlg::IsUndoKey(const QKeyEvent& key) {
    const QKeyCombination pressed = key.keyCombination();
    return pressed == (Qt::CTRL | Qt::Key_Z) || pressed == (Qt::CTRL | Qt::SHIFT | Qt::Key_Z);
}

CGeneratorDlg::WindowState CGeneratorDlg::CurrentState() const {
    WindowState state{{}, m_Shape, m_Fields, m_Name, m_LoadedName};
    for (const TemplateControl& entry : MainDialogTemplate()) {
        if (entry.id < 0) continue;
        const QWidget* control = Control(entry.id);
        if (const auto* list = qobject_cast<const QComboBox*>(control))
            state.shown << list->currentData().toString();
        else if (const auto* field = qobject_cast<const QLineEdit*>(control))
            state.shown << field->text();
        else if (const auto* box = qobject_cast<const QCheckBox*>(control))
            state.shown << (box->isChecked() ? kChecked : kClear);
    }
    return state;
}

void CGeneratorDlg::ShowState(const WindowState& state) {
    // No change handler runs while the controls take the state back.
    m_bReady = 0;
    m_Shape = state.record;
    m_Fields = state.fields;
    m_Name = state.name;
    m_LoadedName = state.loadedName;
    SelectEntries();
    qsizetype next = 0;
    for (const TemplateControl& entry : MainDialogTemplate()) {
        if (entry.id < 0) continue;
        QWidget* control = Control(entry.id);
        if (qobject_cast<QComboBox*>(control)) {
            ++next;  // the record's index, shown by SelectEntries
        } else if (auto* field = qobject_cast<QLineEdit*>(control)) {
            SetFieldText(field, state.shown[next++]);
        } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
            const QSignalBlocker quiet(box);
            box->setChecked(state.shown[next++] == kChecked);
        }
    }
    m_bReady = 1;
    ApplyCountStates();
    ShowPreviewNow();
    ShowTitle();
    RememberPrintSettings();
}

void CGeneratorDlg::CommitStep() {
    if (m_bReady) m_History.Commit(CurrentState());
}

void CGeneratorDlg::Undo() {
    // What was typed and not yet committed is a step of its own first.
    CommitStep();
    if (const std::optional<WindowState> previous = m_History.Undo()) ShowState(*previous);
}

void CGeneratorDlg::Redo() {
    // Typing after an undo is a new step, after which there is no redo.
    CommitStep();
    if (const std::optional<WindowState> next = m_History.Redo()) ShowState(*next);
}

}  // namespace cupolith
