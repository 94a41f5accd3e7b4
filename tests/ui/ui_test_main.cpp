// One QApplication for all the window's tests, on the offscreen platform
// unless the environment names another, with the window's settings in a
// folder of the run's own: no test reads or writes the user's settings.
// The offscreen platform gets one screen of CUPOLITH_TEST_SCREEN pixels,
// and a scale after an @ ("1280x720@2" is QT_SCALE_FACTOR=2); when unset,
// 1920x1080, on which the window has room.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

namespace {

// The offscreen platform with the screen of CUPOLITH_TEST_SCREEN, from a
// configuration file in `folder`; false when that names no size.
// (ctest's ENVIRONMENT of cupolith_add_test takes one variable.)
bool UseOffscreenScreen(const QTemporaryDir& folder) {
    const QString wanted = qEnvironmentVariableIsEmpty("CUPOLITH_TEST_SCREEN")
                               ? QStringLiteral("1920x1080")
                               : qEnvironmentVariable("CUPOLITH_TEST_SCREEN");
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)(?:@(\\d+(?:\\.\\d+)?))?$")).match(wanted);
    if (!size.hasMatch()) return false;
    if (size.hasCaptured(3)) qputenv("QT_SCALE_FACTOR", size.captured(3).toLatin1());
    const QString path = folder.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"Screen\", \"x\": 0, \"y\": 0, \"width\": %1, "
                              "\"height\": %2, \"logicalDpi\": 96, \"logicalBaseDpi\": 96, \"dpr\": 1}]}")
                   .arg(size.captured(1), size.captured(2))
                   .toUtf8());
    qputenv("QT_QPA_PLATFORM", QStringLiteral("offscreen:configfile=%1").arg(path).toLocal8Bit());
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QTemporaryDir settings;
    if (!settings.isValid()) return 1;
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if ((platform.isEmpty() || platform == "offscreen") && !UseOffscreenScreen(settings)) {
        fprintf(stderr, "CUPOLITH_TEST_SCREEN names no screen such as 1280x720 or 1280x720@2\n");
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, settings.path());
    ::testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
