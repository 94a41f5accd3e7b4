// Everything the window asks of the user or tells the user goes through
// this seam: message boxes and file choosers. The program uses the Qt one;
// tests answer with a scripted one, so that no modal box waits for a click.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>

class QWidget;

namespace cupolith {

struct PromptMessage {
    enum class Kind { Plain, Information, Warning, Error };
    Kind kind = Kind::Plain;
    QString caption;
    QString text;
    QString informative;  // a second paragraph under the text, may be empty
};

struct FileChoice {
    enum class Kind { Save, Open };
    Kind kind = Kind::Save;
    QString proposedName;
    QString defaultSuffix;  // added when the chosen name has none
    QStringList filters;    // "Dome (*.DOM)", ...
    QString folder;         // where the chooser opens; empty: the current folder
};

// Whether to keep unsaved values before they would be thrown away.
struct UnsavedQuestion {
    QString caption;
    QString text;
    QString informative;
};
enum class UnsavedAnswer { Save, Discard, Cancel };

class UserPrompts {
public:
    virtual ~UserPrompts() = default;
    // A box with a single OK button; returns when the user has closed it.
    virtual void Show(QWidget* owner, const PromptMessage& message) = 0;
    // The absolute path the user chose, or nothing when dismissed.
    virtual std::optional<QString> ChooseFile(QWidget* owner, const FileChoice& choice) = 0;
    // Save, Discard or Cancel; Cancel when the box is closed otherwise.
    virtual UnsavedAnswer AskAboutUnsaved(QWidget* owner, const UnsavedQuestion& question) = 0;
};

// QMessageBox and QFileDialog.
class QtUserPrompts : public UserPrompts {
public:
    void Show(QWidget* owner, const PromptMessage& message) override;
    std::optional<QString> ChooseFile(QWidget* owner, const FileChoice& choice) override;
    UnsavedAnswer AskAboutUnsaved(QWidget* owner, const UnsavedQuestion& question) override;
};

}  // namespace cupolith
