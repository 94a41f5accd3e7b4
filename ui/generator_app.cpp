#include "ui/generator_app.h"

#include "ui/generator_dlg.h"
#include "ui/user_prompts.h"

namespace cupolith {

bool CGeneratorApp::InitInstance() {
    QtUserPrompts prompts;
    CGeneratorDlg dialog(prompts);
    dialog.exec();
    return false;
}

}  // namespace cupolith
