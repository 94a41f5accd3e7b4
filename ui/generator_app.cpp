#include "ui/generator_app.h"

#include <memory>

#include "ui/field_controls.h"
#include "ui/generator_dlg.h"
#include "ui/user_prompts.h"

namespace cupolith {

bool CGeneratorApp::InitInstance(const std::optional<QString>& file) {
    QtUserPrompts prompts;
    std::unique_ptr<CGeneratorDlg> dialog;
    try {
        dialog = std::make_unique<CGeneratorDlg>(prompts);
    } catch (const WindowNotBuilt& error) {
        prompts.Show(nullptr, PromptMessage{PromptMessage::Kind::Error, QStringLiteral("Cupolith"),
                                            QStringLiteral("The window could not be built."),
                                            QString::fromStdString(error.what())});
        m_exitCode = 1;
        return false;
    }
    if (file) {
        // Shown first, so that a message about the file has its window.
        dialog->show();
        dialog->OpenFile(*file);
    }
    dialog->exec();
    return false;
}

}  // namespace cupolith
