// The main window's keyboard beyond its template: the render's Cancel on
// the Tab key's path while POV-Ray works.
#include <QPushButton>

#include "ui/generator_dlg.h"
#include "ui/preview/preview_pane.h"

namespace cupolith {

void CGeneratorDlg::SetUpRenderKeys() {
    // Shown only while POV-Ray works, and only then on the path: after the
    // template's last control, so that Shift+Tab from the first one reaches
    // it first. A click on it leaves the focus where the user types.
    QPushButton* cancel = m_Preview->CancelButton();
    cancel->setFocusPolicy(Qt::TabFocus);
    setTabOrder(Control(1035), cancel);
}

}  // namespace cupolith
