// Cupolith: the window. `cupolith [FILE.DOM]`; Qt's own options (-platform,
// -style...) work too.
#include <QApplication>

#include "ui/display_check.h"
#include "ui/generator_app.h"
#include "ui/window_command_line.h"

using namespace cupolith;

int main(int argc, char* argv[]) {
    QApplication::setApplicationName(QStringLiteral("Cupolith"));
    QApplication::setApplicationVersion(QStringLiteral(CUPOLITH_VERSION));
    QApplication::setDesktopFileName(QString::fromLatin1(kDesktopId));
    AnswerHelpAndVersion(argc, argv);
    // This has to come before the QApplication below, whose constructor ends the process when no
    // platform plugin can start. The application is declared ahead of app so that app is destroyed
    // first.
    RefuseWithoutDisplay(argc, argv);
    QApplication application(argc, argv);
    CGeneratorApp app;
    app.InitInstance(FileToOpen(application));
    return app.ExitStatus();
}
