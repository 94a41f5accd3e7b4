// The ways into the window besides Load's chooser: a file opened by path
// (the command line), dropped on the window or on a field, and the
// gallery's presets. Each shows what Load shows for the same file.
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include "params/dome_file.h"
#include "presets/preset_library.h"
#include "tests/ui/window_fixture.h"
#include "tests/ui/window_values.h"
#include "ui/file_paths.h"

using namespace cupolith;

namespace {

class OpenFile : public WindowTest {
protected:
    // A parameter file in a folder of its own, apart from the current one.
    QString WriteDome(const QString& fileName, const std::string& domeName = "Kremlin") {
        return WriteDomeIn(m_elsewhere.path(), fileName, domeName);
    }
    QString WriteDomeIn(const QString& folder, const QString& fileName, const std::string& domeName = "Kremlin") {
        const std::optional<Preset> moscow = FindPreset("Moscow");
        EXPECT_TRUE(moscow);
        CDomeShape shape;
        LoadDomeFile(moscow->path, shape);
        shape.m_Sides = 11;
        const QString path = QDir(folder).filePath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(EncodeDomeFile(shape, domeName)));
        return path;
    }

    // What Load through the chooser shows for the file, in a second window.
    QMap<int, QString> LoadedByTheChooser(const QString& path) {
        ScriptedPrompts prompts;
        prompts.answers.push_back(path);
        CGeneratorDlg other(prompts);
        other.OnLoad();
        return WindowValues(other);
    }

    // Drag enter, then drop, on `target` as a file manager sends them.
    bool Drop(QWidget* target, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        data.setText(urls.isEmpty() ? QString() : urls.front().toString());
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        if (!enter.isAccepted()) return false;
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
        return drop.isAccepted();
    }

    QTemporaryDir m_elsewhere;
};

TEST_F(OpenFile, ByPathShowsWhatLoadShowsAndMovesTheFolder) {
    const QString path = WriteDome("Kremlin.DOM");
    const QMap<int, QString> expected = LoadedByTheChooser(path);
    ASSERT_EQ(expected[1001], "11");
    QDir::setCurrent(m_folder.path());
    Dialog().OpenFile(path);
    EXPECT_EQ(WindowValues(Dialog()), expected);
    EXPECT_EQ(Text(1031), "Kremlin");
    EXPECT_EQ(QDir::current(), QDir(m_elsewhere.path()));
    EXPECT_TRUE(m_prompts.shown.empty());
}

TEST_F(OpenFile, AMissingFileIsToldAndChangesNothing) {
    const QMap<int, QString> before = WindowValues(Dialog());
    Dialog().OpenFile(QDir(m_elsewhere.path()).filePath("Nothing.DOM"));
    EXPECT_EQ(WindowValues(Dialog()), before);
    EXPECT_EQ(m_prompts.Texts(), QStringList{"The parameter file could not be loaded."});
}

TEST_F(OpenFile, ADropOnTheWindowOrAFieldLoadsTheFile) {
    const QString path = WriteDome("Dropped.dom");
    const QMap<int, QString> expected = LoadedByTheChooser(path);
    for (QWidget* target :
         {static_cast<QWidget*>(&Dialog()), static_cast<QWidget*>(Field(1031)), static_cast<QWidget*>(Field(1006))}) {
        SCOPED_TRACE(target->objectName().toStdString());
        TypeInto(1031, "Before");
        QDir::setCurrent(m_folder.path());
        m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
        EXPECT_TRUE(Drop(target, {QUrl::fromLocalFile(path)}));
        // Loaded, not pasted: the field holds the file's name line.
        EXPECT_EQ(WindowValues(Dialog()), expected);
        EXPECT_EQ(QDir::current(), QDir(m_elsewhere.path()));
    }
}

TEST_F(OpenFile, ADropTakesTheFirstDomeFileAmongOthers) {
    const QString path = WriteDome("Second.DOM");
    const QString text = QDir(m_elsewhere.path()).filePath("notes.txt");
    EXPECT_TRUE(Drop(&Dialog(), {QUrl::fromLocalFile(text), QUrl::fromLocalFile(path)}));
    EXPECT_EQ(Text(1001), "11");
}

TEST_F(OpenFile, OtherDropsAreRefusedByTheWindow) {
    const QMap<int, QString> before = WindowValues(Dialog());
    const QList<QList<QUrl>> refused = {
        {},
        {QUrl::fromLocalFile(QDir(m_elsewhere.path()).filePath("picture.png"))},
        {QUrl(QStringLiteral("https://example.org/Onion.DOM"))},
    };
    for (const QList<QUrl>& urls : refused) EXPECT_FALSE(Drop(&Dialog(), urls));
    EXPECT_EQ(WindowValues(Dialog()), before);
    EXPECT_TRUE(m_prompts.shown.empty());
}

TEST_F(OpenFile, PresetsOffersTheGalleryAndLoadsOneWithoutMovingTheFolder) {
    auto* button = Find<QPushButton>(QStringLiteral("buttonPresets"));
    ASSERT_TRUE(button->isEnabled());
    EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
    QStringList offered;
    for (const QAction* action : button->menu()->actions()) offered << action->text();
    QStringList gallery;
    for (const Preset& preset : ListPresets()) gallery << QString::fromStdString(preset.name);
    EXPECT_EQ(offered, gallery);
    ASSERT_GE(offered.size(), 12);

    const std::optional<Preset> onion = FindPreset("Onion");
    ASSERT_TRUE(onion);
    const QMap<int, QString> expected = LoadedByTheChooser(FromPath(onion->path));
    QDir::setCurrent(m_folder.path());
    button->menu()->actions().at(offered.indexOf("Onion"))->trigger();
    EXPECT_EQ(WindowValues(Dialog()), expected);
    EXPECT_EQ(Text(1031), "Onion");
    EXPECT_EQ(QDir::current(), QDir(m_folder.path()));
    // Generate writes into the folder the user was in.
    Click(Button(1));
    EXPECT_TRUE(QFileInfo::exists(FolderPath("Onion.INC")));
}

// A relative path is taken from the folder the program started in, before
// the current folder follows the file.
TEST_F(OpenFile, ARelativePathWithAFolderOpens) {
    ASSERT_TRUE(QDir(m_folder.path()).mkdir("sub"));
    WriteDomeIn(FolderPath("sub"), "Kremlin.DOM");
    QDir::setCurrent(m_folder.path());
    Dialog().OpenFile("sub/Kremlin.DOM");
    EXPECT_TRUE(m_prompts.shown.empty()) << m_prompts.Texts().join('\n').toStdString();
    EXPECT_EQ(Text(1001), "11");
    EXPECT_EQ(Dialog().windowTitle(), "Kremlin.DOM - Cupolith");
    EXPECT_EQ(QDir::current(), QDir(FolderPath("sub")));
    // Opening it again by the same relative path, from its own folder, is
    // another file: one that is not there.
    Dialog().OpenFile("sub/Kremlin.DOM");
    EXPECT_EQ(m_prompts.Texts(), QStringList{"The parameter file could not be loaded."});
    EXPECT_EQ(QDir::current(), QDir(FolderPath("sub")));
}

// A load that fails leaves the folder where the last good one put it: the
// title and Generate still agree on the file.
TEST_F(OpenFile, AFailedLoadLeavesTheCurrentFolder) {
    const QString good = WriteDome("Kremlin.DOM");
    Dialog().OpenFile(good);
    ASSERT_EQ(QDir::current(), QDir(m_elsewhere.path()));
    QTemporaryDir other;
    const QString gone = WriteDomeIn(other.path(), "Gone.DOM");
    ASSERT_TRUE(QFile::remove(gone));
    Dialog().OpenFile(gone);
    EXPECT_EQ(m_prompts.Texts(), QStringList{"The parameter file could not be loaded."});
    EXPECT_EQ(QDir::current(), QDir(m_elsewhere.path()));
    EXPECT_EQ(Dialog().windowTitle(), "Kremlin.DOM - Cupolith");
    Click(Button(1));
    EXPECT_TRUE(QFileInfo::exists(QDir(m_elsewhere.path()).filePath("Kremlin.INC")));
    EXPECT_FALSE(QFileInfo::exists(QDir(other.path()).filePath("Kremlin.INC")));
}

}  // namespace
