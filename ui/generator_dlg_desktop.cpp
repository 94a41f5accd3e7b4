// What a desktop user expects of the main window besides its template: a
// title naming the file and marking unsaved values, a question before
// unsaved values are thrown away, recent files, Ctrl+O and Ctrl+S, a window
// that can grow, and settings kept between runs.
#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QShortcut>
#include <stdexcept>

#include "params/dome_file.h"
#include "ui/face_format_choice.h"
#include "ui/generator_dlg.h"
#include "ui/name_bytes.h"
#include "ui/preview/preview_pane.h"
#include "ui/user_prompts.h"
#include "ui/window_fit.h"

namespace cupolith {

namespace {

const QString kProgramName = QStringLiteral("Cupolith");

}  // namespace

void CGeneratorDlg::SetUpDesktop() {
    AllowResizing();
    RestoreSettings();
    RememberFormatChoice();
    const auto shortcut = [this](QKeyCombination keys, void (CGeneratorDlg::*command)()) {
        connect(new QShortcut(QKeySequence(keys), this), &QShortcut::activated, this, command);
    };
    shortcut(Qt::CTRL | Qt::Key_O, &CGeneratorDlg::OnLoad);
    shortcut(Qt::CTRL | Qt::Key_S, &CGeneratorDlg::OnSave);
    SetUpUndo();
    KeepValues({});
}

// --- The window's size ------------------------------------------------------

void CGeneratorDlg::AllowResizing() {
    // The template's size is the least, or the screen's room when that is
    // less (the page then scrolls); the preview takes what is added.
    setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    new WindowFit(*this, size());
    setSizeGripEnabled(true);
}

void CGeneratorDlg::done(int result) {
    m_settings.SetWindowSize(isMaximized() ? normalGeometry().size() : size(), isMaximized());
    QDialog::done(result);
}

// --- Settings ---------------------------------------------------------------

void CGeneratorDlg::RestoreSettings() {
    // An explicit CUPOLITH_POVRAY wins over the program chosen last time.
    const QString povray = m_settings.PovrayProgram();
    if (qEnvironmentVariableIsEmpty("CUPOLITH_POVRAY") && !povray.isEmpty()) m_Preview->SetPovrayPath(povray);
    if (const std::optional<FaceFormat> format = m_settings.Format())
        findChild<QRadioButton*>(FaceFormatButtonName(*format))->setChecked(true);
    const QSize size = m_settings.WindowSize();
    if (size.isValid()) resize(size.expandedTo(minimumSize()));
    if (m_settings.WindowMaximized()) setWindowState(windowState() | Qt::WindowMaximized);
}

void CGeneratorDlg::RememberFormatChoice() {
    for (const FaceFormatEntry& entry : FaceFormats()) {
        auto* button = findChild<QRadioButton*>(FaceFormatButtonName(entry.format));
        connect(button, &QRadioButton::toggled, this, [this, format = entry.format](bool on) {
            if (on) m_settings.SetFormat(format);
        });
    }
}

void CGeneratorDlg::RememberPovray(const QString& path) { m_settings.SetPovrayProgram(path); }

QString CGeneratorDlg::ChooserFolder() const {
    const QString folder = m_settings.LastFolder();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::currentPath();
}

// --- Kept and unsaved values ------------------------------------------------

QString CGeneratorDlg::NameText() const { return static_cast<QLineEdit*>(Control(1031))->text(); }

// The parameter file Save would write now, from the fields as they read.
QByteArray CGeneratorDlg::CurrentValues() {
    try {
        return QByteArray::fromStdString(EncodeDomeFile(PreviewShape(), m_LoadedName.BytesOf(NameText())));
    } catch (const std::invalid_argument&) {
        return {};  // a name no file can keep differs from every kept one
    }
}

bool CGeneratorDlg::HasUnsavedValues() { return CurrentValues() != m_KeptValues; }

void CGeneratorDlg::KeepValues(const QString& file) {
    m_KeptValues = CurrentValues();
    m_File = file.isEmpty() ? QString() : QFileInfo(file).absoluteFilePath();
    if (!m_File.isEmpty()) {
        m_settings.AddRecentFile(m_File);
        m_settings.SetLastFolder(QFileInfo(m_File).absolutePath());
    }
    // The start and a load are steps of their own; a save changes nothing.
    CommitStep();
    ShowTitle();
}

void CGeneratorDlg::ShowTitle() {
    const QString mark = HasUnsavedValues() ? QStringLiteral("*") : QString();
    if (m_File.isEmpty())
        setWindowTitle(kProgramName + mark);
    else
        setWindowTitle(QStringLiteral("%1%2 - %3").arg(QFileInfo(m_File).fileName(), mark, kProgramName));
}

bool CGeneratorDlg::MayDiscardValues() {
    if (!HasUnsavedValues()) return true;
    const QString text = m_File.isEmpty()
                             ? QStringLiteral("The dome's values are not saved.")
                             : QStringLiteral("The changes to \"%1\" are not saved.").arg(QFileInfo(m_File).fileName());
    const UnsavedAnswer answer = m_prompts.AskAboutUnsaved(
        this, UnsavedQuestion{kProgramName, text, QStringLiteral("Save them in a parameter file, or discard them?")});
    switch (answer) {
        case UnsavedAnswer::Discard: return true;
        case UnsavedAnswer::Cancel: return false;
        case UnsavedAnswer::Save: OnSave(); return !HasUnsavedValues();
    }
    return false;
}

void CGeneratorDlg::reject() {
    if (MayDiscardValues()) QDialog::reject();
}

// --- Recent files and the context menu -------------------------------------

void CGeneratorDlg::FillContextMenu(QMenu& menu) {
    QMenu* recent = menu.addMenu(QStringLiteral("&Recent Files"));
    recent->setObjectName(QStringLiteral("menuRecent"));
    const QStringList files = m_settings.RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        QAction* action = recent->addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(QFileInfo(file).fileName()), this,
                                            [this, file] { OpenRecent(file); });
        action->setToolTip(QDir::toNativeSeparators(file));
        action->setData(file);
    }
    recent->setToolTipsVisible(true);
    recent->setEnabled(!files.isEmpty());
    menu.addSeparator();
    menu.addAction(QStringLiteral("&About Cupolith"), this, &CGeneratorDlg::OnAbout);
}

void CGeneratorDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    FillContextMenu(menu);
    menu.exec(event->globalPos());
}

void CGeneratorDlg::OpenRecent(const QString& file) {
    // A file that went away leaves the list; Load's message says why.
    if (!QFileInfo::exists(file)) m_settings.RemoveRecentFile(file);
    OpenFile(file);
}

}  // namespace cupolith
