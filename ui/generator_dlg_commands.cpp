// Generate, Save, Load and the About box of the main window.
#include <cctype>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <utility>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QProgressDialog>
#include <QStringList>

#include "formats/dome_writer.h"
#include "formats/include_writer.h"
#include "formats/print_writer.h"
#include "io/file_error.h"
#include "io/free_space.h"
#include "params/dome_fields.h"
#include "params/dome_file.h"
#include "params/dome_file_fields.h"
#include "params/record_check.h"
#include "ui/about_dlg.h"
#include "ui/field_controls.h"
#include "ui/file_paths.h"
#include "ui/generator_dlg.h"
#include "ui/name_bytes.h"
#include "ui/user_prompts.h"

namespace cupolith {

namespace {

constexpr int kProgressSteps = 1000;
// The progress window shows once a write has taken this long; events are
// processed this often while it runs, whether the bar moves or not (a
// thousandth of a large grid can take a minute).
constexpr int kShowProgressAfterMs = 200;
constexpr qint64 kEventsEveryMs = 30;

const QString kCaption = QStringLiteral("Cupolith");

FileChoice DomeChoice(FileChoice::Kind kind, const QString& name, const QString& folder) {
    return FileChoice{
        kind, name, QStringLiteral("DOM"), {QStringLiteral("Dome (*.DOM)"), QStringLiteral("All Files (*.*)")}, folder};
}

void ShowError(UserPrompts& prompts, QWidget* owner, const QString& text, const QString& detail) {
    prompts.Show(owner, PromptMessage{PromptMessage::Kind::Error, kCaption, text, detail});
}

const QString kNotLoaded = QStringLiteral("The parameter file could not be loaded.");
const QString kNotSaved = QStringLiteral("The parameter file could not be saved.");

// The file's path and the reason, as the load and save messages give them.
QString PathAndReason(const QString& path, const QString& reason) {
    return QStringLiteral("%1\n\n%2").arg(path, reason);
}

// Every value of a file's block that the window would refuse at its next
// reading, in the order in which it reads them, in the record check's
// words; empty when all are acceptable.
QStringList RefusedBlockValues(const CDomeShape& shape) {
    QStringList refused;
    for (const DomeField* field : FieldsInCheckOrder()) {
        if (field->inBlock && !Acceptable(*field, shape))
            refused << QString::fromStdString(std::string(field->label) + " must be " + AcceptedText(*field));
    }
    return refused;
}

}  // namespace

// The copy that Generate and Save make. The catalogue indices and the
// totals are not copied: the record holds them already.
void CGeneratorDlg::CopyDialogToRecord(CDomeShape& shape) const { FieldsToRecord(m_Fields, shape); }

// The copy after a load: values only, no handler, no Face and Wire rule.
void CGeneratorDlg::CopyRecordToDialog() {
    RecordToFields(m_Shape, m_Fields);
    m_Shape.SelectFunctions();
}

void CGeneratorDlg::OnOK() {
    const bool print = FaceFormatOf(FaceFormatChoice()).print;
    if (!UpdateData(true, print ? PrintSettings::Checked : PrintSettings::Unchecked)) return;
    CopyDialogToRecord(m_Shape);
    if (const std::optional<std::string> problem = print ? PrintSettingsProblem(m_Shape) : std::nullopt) {
        const std::string_view noun = FaceFormatOf(FaceFormatChoice()).noun;
        ShowError(m_prompts, this,
                  QStringLiteral("The %1 was not written.")
                      .arg(QString::fromLatin1(noun.data(), static_cast<qsizetype>(noun.size()))),
                  QString::fromStdString(*problem) + QLatin1Char('.'));
        return Control(1037)->setFocus();
    }
    WriteDome();
}

namespace {

// What Generate writes, in the words of its messages.
QString FileNoun(FaceFormat format) {
    const std::string_view noun = FaceFormatOf(format).noun;
    return QString::fromLatin1(noun.data(), static_cast<qsizetype>(noun.size()));
}

// Generate's progress window with its Cancel: there within a moment of the
// start whatever the grid, and heard all along.
class GenerateProgress {
public:
    GenerateProgress(QWidget* owner, const QString& noun, std::function<void(QProgressDialog&)> stepHook)
        : m_dialog(QStringLiteral("Writing the %1...").arg(noun), QStringLiteral("Cancel"), 0, kProgressSteps, owner),
          m_stepHook(std::move(stepHook)) {
        m_dialog.setWindowTitle(kCaption);
        m_dialog.setWindowModality(Qt::WindowModal);
        m_dialog.setMinimumDuration(kShowProgressAfterMs);
        m_dialog.setAutoReset(false);
        m_dialog.setValue(0);  // starts the clock that shows it
        m_sinceEvents.start();
    }

    // The writer's progress callback: false once Cancel was pressed.
    bool Step(std::uint64_t done, std::uint64_t total) {
        const double part = total == 0 ? 1.0 : static_cast<double>(done) / static_cast<double>(total);
        const int value = static_cast<int>(std::floor(part * kProgressSteps));
        if (value != m_dialog.value()) m_dialog.setValue(value);
        if (m_sinceEvents.elapsed() >= kEventsEveryMs) {
            QCoreApplication::processEvents();
            m_sinceEvents.restart();
        }
        if (m_stepHook) m_stepHook(m_dialog);
        return !m_dialog.wasCanceled();
    }

private:
    QProgressDialog m_dialog;
    QElapsedTimer m_sinceEvents;
    std::function<void(QProgressDialog&)> m_stepHook;
};

}  // namespace

void CGeneratorDlg::WriteDome() {
    const FaceFormat format = FaceFormatChoice();
    const QString noun = FileNoun(format);
    WriteOptions options;
    options.folder = ToPath(QDir::currentPath());
    auto progress = std::make_unique<GenerateProgress>(this, noun, m_ProgressStepHook);
    options.progress = [&progress](std::uint64_t done, std::uint64_t total) { return progress->Step(done, total); };
    PrintReport report;
    try {
        report = cupolith::WriteDome(m_Shape, NameToBytes(m_Name), options, format);
    } catch (const WriteCancelled&) {
        return;  // the user asked for it; the previous file is as it was
    } catch (const NoRoomError& error) {
        progress.reset();
        return ShowError(m_prompts, this,
                         QStringLiteral("The %1 was not written: the disk has too little room.").arg(noun),
                         QStringLiteral("%1\n\nIt may take up to %2, and the disk has %3 free.")
                             .arg(FromPath(error.path()), QString::fromStdString(ByteCountText(error.needed())),
                                  QString::fromStdString(ByteCountText(error.available()))));
    } catch (const FileError& error) {
        progress.reset();
        return ShowError(
            m_prompts, this, QStringLiteral("The %1 could not be written.").arg(noun),
            QStringLiteral("%1\n\n%2").arg(FromPath(error.path()), QString::fromStdString(error.reason())));
    } catch (const GridTooLarge& error) {
        progress.reset();
        return ShowError(m_prompts, this,
                         QStringLiteral("The %1 was not written: the grid has too many cells.").arg(noun),
                         QString::fromStdString(error.what()));
    }
    progress.reset();
    if (!report.written) {
        return m_prompts.Show(
            this, PromptMessage{PromptMessage::Kind::Warning,
                                kCaption,
                                QStringLiteral("No %1 was written: neither Face nor Wire is checked.").arg(noun),
                                {}});
    }
    QString detail = FromPath(report.path);
    const std::vector<std::string> notes = WrittenNotes(report, m_Shape.m_Thickness, FaceFormatOf(format).noun);
    for (const std::string& note : notes) detail += QStringLiteral("\n\n%1").arg(QString::fromStdString(note));
    const bool warn = !notes.empty();
    m_prompts.Show(this, PromptMessage{warn ? PromptMessage::Kind::Warning : PromptMessage::Kind::Plain,
                                       QStringLiteral("Enjoy"), QStringLiteral("Dome Created"), detail});
}

void CGeneratorDlg::OnSave() { SaveValues(SaveWhere::Ask); }

void CGeneratorDlg::OnSaveFile() { SaveValues(m_File.isEmpty() ? SaveWhere::Ask : SaveWhere::CurrentFile); }

void CGeneratorDlg::SaveValues(SaveWhere where) {
    if (!UpdateData(true)) return;
    CDomeShape updated = m_Shape;
    CopyDialogToRecord(updated);
    const std::string name = m_LoadedName.BytesOf(m_Name);
    // What Load would refuse is told before a file is asked for, in the
    // words of the check the command line makes too.
    if (!IsTextName(name))
        return ShowError(m_prompts, this, kNotSaved, QStringLiteral("A dome name cannot hold control characters."));
    if (const std::optional<std::string> refused = FirstUnsavable(updated, name))
        return ShowError(m_prompts, this, kNotSaved, QString::fromStdString(*refused) + QStringLiteral("."));
    QString file = m_File;
    if (where == SaveWhere::Ask) {
        const auto chosen = m_prompts.ChooseFile(this, DomeChoice(FileChoice::Kind::Save, m_Name, ChooserFolder()));
        if (!chosen) return;
        file = QFileInfo(*chosen).absoluteFilePath();
    }
    try {
        SaveDomeFile(ToPath(file), updated, name);
    } catch (const FileError& error) {
        return ShowError(m_prompts, this, kNotSaved,
                         PathAndReason(FromPath(error.path()), QString::fromStdString(error.reason())));
    }
    // The next include file goes beside the parameter file.
    QDir::setCurrent(QFileInfo(file).absolutePath());
    m_Shape = updated;
    KeepValues(file);
}

void CGeneratorDlg::OnLoad() {
    UpdateData(true);  // for the proposed name; the file replaces the rest
    if (!MayDiscardValues()) return;
    const auto chosen = m_prompts.ChooseFile(this, DomeChoice(FileChoice::Kind::Open, m_Name, ChooserFolder()));
    if (!chosen) return;
    LoadFile(*chosen, FolderFollows::Yes);
}

void CGeneratorDlg::LoadFile(const QString& path, FolderFollows folder) {
    // Made absolute while the current folder is the one the path was given in.
    const QString file = QFileInfo(path).absoluteFilePath();
    CDomeShape loaded = m_Shape;
    DomeFileContents contents;
    try {
        contents = LoadDomeFile(ToPath(file), loaded);
    } catch (const FileError& error) {
        return ShowError(m_prompts, this, kNotLoaded,
                         PathAndReason(FromPath(error.path()), QString::fromStdString(error.reason())));
    }
    // Whatever a file holds loads, except a file that is no parameter file.
    if (!IsTextName(contents.name))
        return ShowError(m_prompts, this, kNotLoaded,
                         PathAndReason(file, QStringLiteral("not a parameter file: its first line is not text")));
    // The next include file goes beside the parameter file.
    if (folder == FolderFollows::Yes) QDir::setCurrent(QFileInfo(file).absolutePath());
    m_Shape = loaded;
    m_LoadedName = LoadedName(contents.name);
    m_Name = m_LoadedName.text;
    SelectEntries();
    CopyRecordToDialog();
    UpdateData(false);
    // The fields that can be typed into follow the Wire box the user sees.
    ApplyCountStates();
    // The refresh raised no change of the fields: the preview follows here.
    ShowPreviewNow();
    KeepValues(folder == FolderFollows::Yes ? file : QString());
    if (!contents.Complete()) TellShortFile(file, contents.blockBytes);
    TellRefusedValues(file);
}

// Loaded as they are, the values the window would refuse are told at once,
// not at the next Generate.
void CGeneratorDlg::TellRefusedValues(const QString& path) {
    const QStringList refused = RefusedBlockValues(m_Shape);
    if (refused.isEmpty()) return;
    const QString text =
        QStringLiteral("The file \"%1\" holds values outside their ranges.").arg(QDir::toNativeSeparators(path));
    const QString detail = refused.join(QStringLiteral("; ")) +
                           QStringLiteral(". Generate and Save refuse them until they are corrected.");
    m_prompts.Show(this, PromptMessage{PromptMessage::Kind::Warning, kCaption, text, detail});
}

void CGeneratorDlg::TellShortFile(const QString& path, std::size_t blockBytes) {
    const QString text = QStringLiteral("The file \"%1\" ended early.").arg(QDir::toNativeSeparators(path));
    const QString detail = QStringLiteral("It held %1 of the %2 bytes of parameters; %3.")
                               .arg(blockBytes)
                               .arg(kDomeBlockSize)
                               .arg(QString::fromStdString(ShortFileFields(blockBytes)));
    m_prompts.Show(this, PromptMessage{PromptMessage::Kind::Warning, kCaption, text, detail});
}

void CGeneratorDlg::OnAbout() {
    CAboutDlg about(this);
    about.exec();
}

}  // namespace cupolith
