// The ways into the main window besides Load's chooser: a parameter file
// dropped on the window, one named on the command line, and the gallery's
// presets.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <optional>

#include "presets/preset_library.h"
#include "ui/dialog_units.h"
#include "ui/file_paths.h"
#include "ui/generator_dlg.h"

namespace cupolith {

namespace {

// Under the Face group, right of the Name field, in line with Cancel.
constexpr DialogRect kPresetsButtonRect{209, 185, 48, 11};

// The first local .DOM file among the dragged items.
std::optional<QString> DroppedDomeFile(const QMimeData* data) {
    if (!data || !data->hasUrls()) return std::nullopt;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (QFileInfo(path).suffix().compare(QStringLiteral("DOM"), Qt::CaseInsensitive) == 0) return path;
    }
    return std::nullopt;
}

}  // namespace

void CGeneratorDlg::OpenFile(const QString& path) { LoadFile(path, FolderFollows::Yes); }

void CGeneratorDlg::OpenPreset(const QString& name) {
    const std::optional<Preset> preset = FindPreset(name.toStdString());
    if (preset) LoadFile(FromPath(preset->path), FolderFollows::No);
}

void CGeneratorDlg::CreatePresetsButton() {
    auto* button = new QPushButton(QStringLiteral("Pr&esets"), ControlsPage());
    button->setObjectName(QStringLiteral("buttonPresets"));
    button->setGeometry(DialogUnits(font()).ToPixels(kPresetsButtonRect));
    button->setAutoDefault(false);
    // Off the template's Tab path, like the Format group, which keeps the
    // template's order; F6 reaches it, Alt+E opens the list.
    button->setFocusPolicy(Qt::StrongFocus);
    auto* menu = new QMenu(button);
    menu->setObjectName(QStringLiteral("menuPresets"));
    for (const Preset& preset : ListPresets()) {
        const QString name = QString::fromStdString(preset.name);
        menu->addAction(name, this, [this, name] { OpenPreset(name); });
    }
    button->setMenu(menu);
    button->setEnabled(!menu->isEmpty());
    button->setToolTip(menu->isEmpty() ? QStringLiteral("No presets were found with the program")
                                       : QStringLiteral("Load one of the gallery's domes"));
}

void CGeneratorDlg::AcceptFileDrops() {
    setAcceptDrops(true);
    // A text field takes a drop as text; a parameter file dropped on one is
    // opened like one dropped anywhere else on the window. (The same watch
    // gives the window's undo the keys a field would keep.)
    for (QLineEdit* field : findChildren<QLineEdit*>()) field->installEventFilter(this);
}

void CGeneratorDlg::dragEnterEvent(QDragEnterEvent* event) {
    if (DroppedDomeFile(event->mimeData())) event->acceptProposedAction();
}

void CGeneratorDlg::dragMoveEvent(QDragMoveEvent* event) {
    if (DroppedDomeFile(event->mimeData())) event->acceptProposedAction();
}

void CGeneratorDlg::dropEvent(QDropEvent* event) {
    const std::optional<QString> path = DroppedDomeFile(event->mimeData());
    if (!path) return;
    event->acceptProposedAction();
    OpenFile(*path);
}

bool CGeneratorDlg::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::ShortcutOverride:
            // A text field keeps Ctrl+Z for its own text; the window's undo,
            // which covers every value, takes it instead.
            if (IsUndoKey(*static_cast<QKeyEvent*>(event))) {
                event->ignore();
                return true;
            }
            break;
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop: {
            auto* drop = static_cast<QDropEvent*>(event);
            if (!DroppedDomeFile(drop->mimeData())) break;
            if (event->type() == QEvent::Drop) {
                dropEvent(drop);
            } else {
                drop->acceptProposedAction();
            }
            return true;
        }
        default: break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace cupolith
