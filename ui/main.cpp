// Cupolith: the window. It takes no command line of its own; Qt's options
// (-platform, -style...) still work.
#include <QApplication>

#include "ui/generator_app.h"

using namespace cupolith;

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Cupolith"));
    QApplication::setApplicationVersion(QStringLiteral(CUPOLITH_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("cupolith"));
    CGeneratorApp app;
    app.InitInstance();
    return 0;
}
