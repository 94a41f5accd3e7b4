// The picture the window saves of itself when CUPOLITH_SCREENSHOT names a
// file: the window as it shows the opened file once its preview is drawn,
// and exit status 1 when the picture cannot be saved.
#include <QFile>
#include <QImage>

#include "presets/preset_library.h"
#include "tests/ui/preview_helpers.h"
#include "tests/ui/window_fixture.h"
#include "ui/generator_app.h"

using namespace cupolith;

namespace {

class WindowScreenshot : public WindowTest {
protected:
    // A copy of the Star preset in a folder apart from the current one.
    QString StarFile() {
        const std::optional<Preset> star = FindPreset("Star");
        EXPECT_TRUE(star);
        const QString path = QDir(m_elsewhere.path()).filePath(QStringLiteral("Star.DOM"));
        EXPECT_TRUE(QFile::copy(QString::fromStdString(star->path.string()), path));
        return path;
    }

    static QImage Pixels(const QImage& image) { return image.convertToFormat(QImage::Format_RGB32); }

    QTemporaryDir m_elsewhere;
};

TEST_F(WindowScreenshot, ShowsTheOpenedFileWithItsPreviewDrawn) {
    const QString file = StarFile();
    // Relative to the folder current at start, not the file's folder.
    ScopedEnvironment picture(kScreenshotVariable, "window.png");
    CGeneratorApp app;
    app.InitInstance(file);
    EXPECT_EQ(app.ExitStatus(), 0);
    const QImage saved(FolderPath(QStringLiteral("window.png")));
    ASSERT_FALSE(saved.isNull());

    Dialog().OpenFile(file);
    ASSERT_TRUE(WaitForPreview(Dialog().Preview()));
    EXPECT_EQ(saved.size(), Dialog().size());
    const QRect pane(Dialog().Preview()->mapTo(&Dialog(), QPoint(0, 0)), Dialog().Preview()->size());
    EXPECT_EQ(Pixels(saved.copy(pane)), Pixels(Dialog().Preview()->grab().toImage()));
}

TEST_F(WindowScreenshot, APictureThatCannotBeSavedEndsWithStatusOne) {
    ScopedEnvironment picture(kScreenshotVariable, FolderPath(QStringLiteral("missing/window.png")).toLocal8Bit());
    CGeneratorApp app;
    app.InitInstance();
    EXPECT_EQ(app.ExitStatus(), 1);
    EXPECT_FALSE(QFile::exists(FolderPath(QStringLiteral("missing/window.png"))));
}

}  // namespace
