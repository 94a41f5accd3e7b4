// The About box: the picture of a dome, the program's name and version,
// and OK. OK, Escape and the close button close it.
#pragma once

#include <QDialog>

namespace cupolith {

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

}  // namespace cupolith
