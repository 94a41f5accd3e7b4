// One QApplication for all the window's tests, on the offscreen platform
// unless the environment names another, with the window's settings in a
// folder of the run's own: no test reads or writes the user's settings.
// The offscreen screen is a large desktop's, so that a window grown beyond
// its template still fits on it, as it would on the user's.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

namespace {

constexpr char kOffscreenScreen[] =
    R"({"screens": [{"name": "tests", "x": 0, "y": 0, "width": 2560, "height": 1600}]})";

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (platform.isEmpty() || platform == "offscreen") {
        QFile screen(settings.filePath(QStringLiteral("offscreen-screen.json")));
        if (!screen.open(QIODevice::WriteOnly) || screen.write(kOffscreenScreen) < 0) return 1;
        screen.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screen.fileName().toLocal8Bit());
    }
    const QString config = settings.filePath(QStringLiteral("config"));
    qputenv("XDG_CONFIG_HOME", config.toLocal8Bit());
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, config);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
