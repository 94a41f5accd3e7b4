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

// Adds a second temporary folder to the window fixture's own, so that a test can tell from the
// current directory whether opening a file moved it.
class OpenFile : public WindowTest {
protected:
    // A parameter file in a folder of its own, apart from the current one.
    QString WriteDome(const QString& fileName, const std::string& domeName = "Kremlin") {
        const std::optional<Preset> moscow = FindPreset("Moscow");
        EXPECT_TRUE(moscow);
        CDomeShape shape;
        LoadDomeFile(moscow->path, shape);
        // Sets the file apart from the preset it is made from: an 11 in field 1001 can be told
        // from the preset's own values.
        shape.m_Sides = 11;
        const QString path = QDir(m_elsewhere.path()).filePath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(EncodeDomeFile(shape, domeName)));
        return path;
    }

    // What Load through the chooser shows for the file, in a second window.
    QMap<int, QString> LoadedByTheChooser(const QString& path) {
        // The second window has its own prompts, so m_prompts records nothing from it. The current
        // folder belongs to the whole process, though, so callers set it after this call and
        // before the step they test.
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
        // The URL is offered as text too, which a line edit would gladly insert. That makes a drop
        // on a field a real test of loading against pasting.
        data.setText(urls.isEmpty() ? QString() : urls.front().toString());
        const QPoint at = target->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // In a real drag, a widget that refuses the enter event is not sent the drop, so none is
        // sent here.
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
    // Checks the reference itself: if both windows failed to load, they would still compare equal
    // below.
    ASSERT_EQ(expected[1001], "11");
    // Starts away from the file's folder, so that the move is seen.
    QDir::setCurrent(m_folder.path());
    Dialog().OpenFile(path);
    EXPECT_EQ(WindowValues(Dialog()), expected);
    EXPECT_EQ(Text(1031), "Kremlin");
    EXPECT_EQ(QDir::current(), QDir(m_elsewhere.path()));
    EXPECT_TRUE(m_prompts.shown.empty());
}

TEST_F(OpenFile, AMissingFileIsToldAndChangesNothing) {
    // The whole window is recorded, so a load that failed halfway and changed a single field would
    // show.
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
        // Changes the name before each drop, so that the values left by the round before cannot
        // pass for a fresh load.
        TypeInto(1031, "Before");
        QDir::setCurrent(m_folder.path());
        EXPECT_TRUE(Drop(target, {QUrl::fromLocalFile(path)}));
        // Loaded, not pasted: the field holds the file's name line.
        EXPECT_EQ(WindowValues(Dialog()), expected);
        EXPECT_EQ(QDir::current(), QDir(m_elsewhere.path()));
    }
}

TEST_F(OpenFile, ADropTakesTheFirstDomeFileAmongOthers) {
    const QString path = WriteDome("Second.DOM");
    const QString text = QDir(m_elsewhere.path()).filePath("notes.txt");
    // The text file comes first in the list, so taking the first URL whatever its type would not
    // give 11 sides.
    EXPECT_TRUE(Drop(&Dialog(), {QUrl::fromLocalFile(text), QUrl::fromLocalFile(path)}));
    EXPECT_EQ(Text(1001), "11");
}

TEST_F(OpenFile, OtherDropsAreRefusedByTheWindow) {
    const QMap<int, QString> before = WindowValues(Dialog());
    // No URL at all, a local file of another type, and a name with the right ending on a web
    // address. The last shows that the ending is not enough: the URL has to be a local file.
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
    // Two empty lists would also be equal, so a minimum is asked for as well.
    ASSERT_GE(offered.size(), 12);

    const std::optional<Preset> onion = FindPreset("Onion");
    ASSERT_TRUE(onion);
    const QMap<int, QString> expected = LoadedByTheChooser(FromPath(onion->path));
    // Set after the reference window has loaded the preset, so that any move seen below comes from
    // the menu entry.
    QDir::setCurrent(m_folder.path());
    // The entry is found by its text and not by a fixed place, so the gallery may grow or change
    // its order.
    button->menu()->actions().at(offered.indexOf("Onion"))->trigger();
    EXPECT_EQ(WindowValues(Dialog()), expected);
    EXPECT_EQ(Text(1031), "Onion");
    EXPECT_EQ(QDir::current(), QDir(m_folder.path()));
    // Generate writes into the folder the user was in.
    Click(Button(1));
    // Onion.INC in the user's folder shows the use of not moving: otherwise the output would land
    // beside the preset.
    EXPECT_TRUE(QFileInfo::exists(FolderPath("Onion.INC")));
}

}  // namespace
