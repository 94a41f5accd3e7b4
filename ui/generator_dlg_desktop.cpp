// What a desktop user expects of the main window besides its template: a
// title naming the file and marking unsaved values, a question before
// unsaved values are thrown away, recent files, a window that can grow, and
// settings kept between runs. The menu bar is in generator_dlg_menus.cpp.
#include <QApplication>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QResizeEvent>
#include <QScreen>
#include <QShortcut>
#include <stdexcept>

#include "params/dome_file.h"
#include "ui/data_exchange.h"
#include "ui/face_format_choice.h"
#include "ui/field_controls.h"
#include "ui/generator_dlg.h"
#include "ui/name_bytes.h"
#include "ui/preview/preview_pane.h"
#include "ui/user_prompts.h"
#include "ui/window_fit.h"

namespace cupolith {

namespace {

const QString kProgramName = QStringLiteral("Cupolith");

// A file name as a menu shows it: an ampersand as itself, not a mnemonic.
QString MenuText(QString name) { return name.replace(QLatin1Char('&'), QStringLiteral("&&")); }

}  // namespace

void CGeneratorDlg::SetUpDesktop() {
    m_settings.OnWriteFailure([this](const QString& reason) {
        m_prompts.Show(this, PromptMessage{PromptMessage::Kind::Warning, kProgramName,
                                           QStringLiteral("The settings could not be saved."),
                                           QStringLiteral("%1\n\nThis run goes on with them; the next one starts "
                                                          "without the changes.")
                                               .arg(reason)});
    });
    CreateMenuBar();
    AllowResizing();
    RestoreSettings();
    RememberFormatChoice();
    ConnectPrintSettings();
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
    RememberPrintSettings();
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
    RestorePrintSettings();
    // A kept size larger than the screen (another monitor, or a damaged
    // file) is cut to it; never below the template's.
    const QSize size = m_settings.WindowSize();
    const QSize room = screen() ? screen()->availableGeometry().size() : size;
    if (size.isValid()) resize(size.boundedTo(room).expandedTo(minimumSize()));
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

namespace {

// The record with `text` read into the field, when the field accepts it.
std::optional<CDomeShape> AcceptedReading(const DomeField& field, const QString& text, CDomeShape record) {
    if (ReadFieldText(field, text.toStdString(), record) != FieldReading::Taken) return std::nullopt;
    return record;
}

}  // namespace

// The print formats' settings live in the user's settings, not in the .DOM
// file: the design goes from file to file, the wall stays with the printer.
// A kept text the field would refuse is left out.
void CGeneratorDlg::RestorePrintSettings() {
    for (const ReadField& read : FieldsInReadingOrder()) {
        if (!IsPrintSetting(*read.field)) continue;
        const QString kept = m_settings.PrintSetting(read.field->label);
        if (auto* box = qobject_cast<QCheckBox*>(Control(read.control))) {
            // A switch is kept as 1 or 0; anything else is left out.
            if (kept != QLatin1String("1") && kept != QLatin1String("0")) continue;
            SetChecked(*read.field, kept == QLatin1String("1"), m_Fields);
            SetChecked(*read.field, kept == QLatin1String("1"), m_Shape);
            const QSignalBlocker quiet(box);
            box->setChecked(kept == QLatin1String("1"));
            continue;
        }
        const std::optional<CDomeShape> taken = AcceptedReading(*read.field, kept, m_Fields);
        if (kept.isEmpty() || !taken) continue;
        CopyField(*read.field, *taken, m_Fields);
        CopyField(*read.field, *taken, m_Shape);
        SetFieldText(static_cast<QLineEdit*>(Control(read.control)), kept);
    }
}

// What each print setting's field holds, when it reads: kept for the next run.
void CGeneratorDlg::RememberPrintSettings() {
    for (const ReadField& read : FieldsInReadingOrder()) {
        if (!IsPrintSetting(*read.field)) continue;
        if (const auto* box = qobject_cast<const QCheckBox*>(Control(read.control))) {
            m_settings.SetPrintSetting(read.field->label, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
            continue;
        }
        const QString text = static_cast<QLineEdit*>(Control(read.control))->text().trimmed();
        if (AcceptedReading(*read.field, text, m_Fields)) m_settings.SetPrintSetting(read.field->label, text);
    }
}

void CGeneratorDlg::ConnectPrintSettings() {
    for (const ReadField& read : FieldsInReadingOrder()) {
        if (!IsPrintSetting(*read.field)) continue;
        if (auto* box = qobject_cast<QCheckBox*>(Control(read.control)))
            connect(box, &QCheckBox::clicked, this, &CGeneratorDlg::RememberPrintSettings);
        else
            connect(static_cast<QLineEdit*>(Control(read.control)), &QLineEdit::editingFinished, this,
                    &CGeneratorDlg::RememberPrintSettings);
    }
}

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
    FillRecentMenu(*recent);
    menu.addSeparator();
    menu.addAction(QStringLiteral("&About Cupolith"), this, &CGeneratorDlg::OnAbout);
}

void CGeneratorDlg::FillRecentMenu(QMenu& recent) {
    recent.clear();
    const QStringList files = m_settings.RecentFiles();
    for (int i = 0; i < files.size(); ++i) {
        const QString file = files[i];
        QAction* action =
            recent.addAction(QStringLiteral("&%1 %2").arg(i + 1).arg(MenuText(QFileInfo(file).fileName())), this,
                             [this, file] { OpenRecent(file); });
        action->setToolTip(QDir::toNativeSeparators(file));
        action->setData(file);
    }
    recent.setToolTipsVisible(true);
    recent.setEnabled(!files.isEmpty());
}

void CGeneratorDlg::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    FillContextMenu(menu);
    menu.exec(event->globalPos());
}

void CGeneratorDlg::OpenRecent(const QString& file) {
    if (!MayDiscardValues()) return;
    // A file that went away leaves the list; Load's message says why.
    if (!QFileInfo::exists(file)) m_settings.RemoveRecentFile(file);
    LoadFile(file, FolderFollows::Yes);
}

}  // namespace cupolith
