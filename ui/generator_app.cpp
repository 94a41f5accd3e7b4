#include "ui/generator_app.h"

#include "ui/generator_dlg.h"
#include "ui/user_prompts.h"

namespace cupolith {

bool CGeneratorApp::InitInstance(const std::optional<QString>& file) {
    QtUserPrompts prompts;
    CGeneratorDlg dialog(prompts);
    if (file) {
        // Shown first, so that a message about the file has its window.
        dialog.show();
        dialog.OpenFile(*file);
    }
    dialog.exec();
    return false;
}

}  // namespace cupolith
