#include "ui/generator_app.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QTimer>
#include <cstdio>
#include <memory>

#include "io/atomic_file.h"
#include "ui/field_controls.h"
#include "ui/generator_dlg.h"
#include "ui/preview/preview_pane.h"
#include "ui/user_prompts.h"

namespace cupolith {

namespace {

// The window as it is drawn, as a PNG file replaced only when complete.
bool SaveWindowPicture(QWidget& window, const QString& path) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!window.grab().toImage().save(&buffer, "PNG")) {
        std::fputs("cupolith: the window's picture could not be made\n", stderr);
        return false;
    }
    try {
        ReplaceFile(path.toStdString(), std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
    } catch (const FileError& error) {
        std::fprintf(stderr, "cupolith: %s\n", error.what());
        return false;
    }
    return true;
}

}  // namespace

bool CGeneratorApp::InitInstance(const std::optional<QString>& file) {
    QtUserPrompts prompts;
    std::unique_ptr<CGeneratorDlg> dialog;
    try {
        dialog = std::make_unique<CGeneratorDlg>(prompts);
    } catch (const WindowNotBuilt& error) {
        prompts.Show(nullptr, PromptMessage{PromptMessage::Kind::Error, QStringLiteral("Cupolith"),
                                            QStringLiteral("The window could not be built."),
                                            QString::fromStdString(error.what())});
        m_exitStatus = 1;
        return false;
    }
    // Taken before a file is opened, which moves the current folder.
    const QString picture = qEnvironmentVariableIsEmpty(kScreenshotVariable)
                                ? QString()
                                : QFileInfo(qEnvironmentVariable(kScreenshotVariable)).absoluteFilePath();
    if (file) {
        // Shown first, so that a message about the file has its window.
        dialog->show();
        dialog->OpenFile(*file);
    }
    // The preview draws a moment after the last change; the picture waits
    // for it, within the window's own event loop.
    QTimer poll;
    if (!picture.isEmpty()) {
        QObject::connect(&poll, &QTimer::timeout, dialog.get(), [&] {
            if (dialog->Preview()->UpdatePending()) return;
            poll.stop();
            m_exitStatus = SaveWindowPicture(*dialog, picture) ? 0 : 1;
            dialog->done(QDialog::Rejected);
        });
        poll.start(50);
    }
    dialog->exec();
    return false;
}

}  // namespace cupolith
