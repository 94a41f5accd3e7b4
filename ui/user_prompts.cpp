/*
 * Builds a modal Qt dialog for each request, runs it to its end and turns the result into the
 * plain types of the interface, so that callers see no Qt button codes. Dismissing a dialog yields
 * nothing for a file and Cancel for unsaved values.
 */
#include "ui/user_prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>

namespace cupolith {

namespace {

QMessageBox::Icon IconOf(PromptMessage::Kind kind) {
    switch (kind) {
        case PromptMessage::Kind::Plain: return QMessageBox::NoIcon;
        case PromptMessage::Kind::Information: return QMessageBox::Information;
        case PromptMessage::Kind::Warning: return QMessageBox::Warning;
        case PromptMessage::Kind::Error: return QMessageBox::Critical;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so a compiler
    // can warn about a new kind without a case.
    return QMessageBox::NoIcon;
}

}  // namespace

void QtUserPrompts::Show(QWidget* owner, const PromptMessage& message) {
    QMessageBox box(IconOf(message.kind), message.caption, message.text, QMessageBox::Ok, owner);
    if (!message.informative.isEmpty()) box.setInformativeText(message.informative);
    box.exec();
}

std::optional<QString> QtUserPrompts::ChooseFile(QWidget* owner, const FileChoice& choice) {
    QFileDialog chooser(owner);
    const bool saving = choice.kind == FileChoice::Kind::Save;
    chooser.setAcceptMode(saving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // AnyFile lets the user type a name that does not exist yet; opening needs a file that does.
    chooser.setFileMode(saving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    chooser.setNameFilters(choice.filters);
    chooser.setDefaultSuffix(choice.defaultSuffix);
    // Replacing a file is confirmed by the chooser (Qt's default for saving).
    chooser.setOption(QFileDialog::DontConfirmOverwrite, false);
    chooser.setOption(QFileDialog::ReadOnly, false);
    chooser.setDirectory(choice.folder.isEmpty() ? QDir::current() : QDir(choice.folder));
    // Comes after setDirectory(), since a bare name is taken relative to the chooser's folder.
    if (!choice.proposedName.isEmpty()) chooser.selectFile(choice.proposedName);
    if (chooser.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList chosen = chooser.selectedFiles();
    if (chosen.isEmpty()) return std::nullopt;
    return QFileInfo(chosen.front()).absoluteFilePath();
}

UnsavedAnswer QtUserPrompts::AskAboutUnsaved(QWidget* owner, const UnsavedQuestion& question) {
    QMessageBox box(QMessageBox::Warning, question.caption, question.text,
                    QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, owner);
    box.setInformativeText(question.informative);
    // Alt+S and Alt+D answer from the keyboard; Escape cancels.
    box.button(QMessageBox::Save)->setText(QStringLiteral("&Save"));
    // Only the label changes; exec() still returns the standard button, which the switch below
    // relies on.
    box.button(QMessageBox::Discard)->setText(QStringLiteral("&Discard"));
    box.setDefaultButton(QMessageBox::Save);
    box.setEscapeButton(QMessageBox::Cancel);
    switch (box.exec()) {
        case QMessageBox::Save: return UnsavedAnswer::Save;
        case QMessageBox::Discard: return UnsavedAnswer::Discard;
        // Any other result counts as Cancel, so that only an explicit Discard gives up the values.
        default: return UnsavedAnswer::Cancel;
    }
}

}  // namespace cupolith
