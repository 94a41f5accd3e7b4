// The menu bar above the template: File, Edit and Help with their keys,
// Save into the current file, Open Recent, the manual; and the question
// about unsaved values before any command that replaces them.
#include <QDesktopServices>
#include <QDropEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWindow>

#include "params/dome_file.h"
#include "tests/ui/window_fixture.h"
#include "ui/file_paths.h"
#include "ui/manual.h"
#include "ui/preview/preview_pane.h"

using namespace cupolith;

namespace {

// Takes the URLs the desktop would be asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    // This has to be a slot named Open, because QDesktopServices::setUrlHandler takes the method's
    // name as text and calls it through the meta-object; ManualOpensTheReadme passes that name.
    void Open(const QUrl& url) { opened << url; }
};

// Adds to the window fixture what the menu tests share: finding menus and actions by object name,
// bringing a menu up to date without popping it up, writing and reading back small parameter
// files, and sending keys to the widget that has the focus.
class MenuBar : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Qt matches a window's shortcuts while that window is active, so the dialog is made
        // active before a test sends keys.
        QApplication::setActiveWindow(&Dialog());
    }

    QMenu* Menu(const char* name) { return Find<QMenu>(QString::fromLatin1(name)); }
    QAction* Action(const char* name) { return Find<QAction>(QString::fromLatin1(name)); }

    // The menu as the user opens it: what it shows is brought up to date.
    void Open(QMenu* menu) { emit menu->aboutToShow(); }

    // Writes a default dome in which only the number of sides differs, so field 1001 or SidesIn
    // tells later which file was taken. The local QFile closes and flushes when it goes out of
    // scope, so the file is complete once the caller has the path.
    QString WriteDome(const QString& fileName, std::uint32_t sides) {
        CDomeShape shape;
        shape.m_Sides = sides;
        const QString path = FolderPath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(EncodeDomeFile(shape, "")));
        return path;
    }

    void Keys(QKeyCombination keys) {
        // The key goes where a real one would, to the focused field, and to the dialog when
        // nothing has the focus. A field gets its chance to claim the key before the menu's
        // shortcut does, as a line edit may with Ctrl+Z.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &Dialog();
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
    }

    // Reads the value back from the disk, so a test sees what a save wrote and not what the window
    // shows.
    static std::uint32_t SidesIn(const QString& path) {
        CDomeShape shape;
        LoadDomeFile(ToPath(path), shape);
        return shape.m_Sides;
    }
};

TEST_F(MenuBar, TheMenusHoldTheirCommandsAndKeys) {
    QStringList titles;
    for (const QAction* menu : Dialog().MenuBar()->actions()) titles << menu->text();
    EXPECT_EQ(titles, (QStringList{"&File", "E&dit", "&Help"}));
    struct Command {
        const char* action;
        const char* text;
        QKeySequence keys;
    };
    // The texts include the ampersand that marks the mnemonic. An empty key sequence states that
    // the command has no shortcut, and that is checked just as a key is.
    const Command commands[] = {
        {"actionOpen", "&Open...", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {"actionSave", "&Save", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {"actionSaveAs", "Save &As...", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
        {"actionSavePicture", "Save &Picture...", QKeySequence()},
        {"actionQuit", "&Quit", QKeySequence(Qt::CTRL | Qt::Key_Q)},
        {"actionUndo", "&Undo", QKeySequence(Qt::CTRL | Qt::Key_Z)},
        {"actionRedo", "&Redo", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)},
        {"actionManual", "&Manual", QKeySequence()},
        {"actionAbout", "&About Cupolith", QKeySequence(Qt::Key_F1)},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.action);
        QAction* action = Action(command.action);
        // An assertion that ends the test, since the next lines dereference the pointer.
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), command.text);
        EXPECT_EQ(action->shortcut(), command.keys);
    }
    EXPECT_EQ(Menu("menuOpenRecent")->menuAction()->text(), "Open &Recent");
    // The bar takes no place on the Tab key's path.
    EXPECT_EQ(Dialog().MenuBar()->focusPolicy(), Qt::NoFocus);
}

TEST_F(MenuBar, AltFOpensTheFileMenu) {
    bool shown = false;
    QObject::connect(Menu("menuFile"), &QMenu::aboutToShow, Menu("menuFile"), [&] {
        shown = true;
        // Qt emits aboutToShow before the popup is on the screen, so closing it right here would
        // come too early. The zero timer puts the close off until the event loop runs again, and
        // the popup does not stay open over the tests that follow.
        QTimer::singleShot(0, Menu("menuFile"), &QMenu::close);
    });
    Field(1001)->setFocus();
    // Sent to the native window and not to a widget, so that the key passes through Qt's shortcut
    // handling, where the menu bar's Alt mnemonics are registered.
    QTest::keyClick(Dialog().windowHandle(), Qt::Key_F, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown; }, 5000));
}

// Save asks where only while there is no file; the button asks every time.
TEST_F(MenuBar, SaveWritesIntoTheCurrentFileOnceThereIsOne) {
    const QString first = FolderPath("First.DOM");
    // The queued path is what the file prompt will return. The size of asked then counts how often
    // the user was asked for a path.
    m_prompts.answers.push_back(first);
    Field(1001)->setFocus();
    Keys(Qt::CTRL | Qt::Key_S);
    ASSERT_EQ(m_prompts.asked.size(), 1u);
    // Nothing was typed yet, so the file holds the default of 5 sides.
    EXPECT_EQ(SidesIn(first), 5u);
    TypeInto(1001, "7");
    // No further answer is queued: the save must reach First.DOM without a prompt, so the count
    // stays at 1 while the file goes from 5 sides to 7.
    Keys(Qt::CTRL | Qt::Key_S);
    EXPECT_EQ(m_prompts.asked.size(), 1u);
    EXPECT_EQ(SidesIn(first), 7u);
    EXPECT_EQ(Dialog().windowTitle(), "First.DOM - Cupolith");
    // A loaded file is the current one.
    const QString loaded = WriteDome("Loaded.DOM", 9);
    Dialog().OpenFile(loaded);
    TypeInto(1001, "10");
    Action("actionSave")->trigger();
    EXPECT_EQ(m_prompts.asked.size(), 1u);
    EXPECT_EQ(SidesIn(loaded), 10u);
    // First.DOM still holds 7, which shows that the save after the load went to Loaded.DOM alone.
    EXPECT_EQ(SidesIn(first), 7u);
    // Save As and the Save button ask.
    const QString other = FolderPath("Other.DOM");
    m_prompts.answers.push_back(other);
    Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_S);
    EXPECT_EQ(m_prompts.asked.size(), 2u);
    EXPECT_EQ(Dialog().windowTitle(), "Other.DOM - Cupolith");
    // The queue of answers is empty by now, and that stands for a dismissed chooser. The prompt is
    // counted all the same, from 2 to 3.
    Click(Button(1035));  // dismissed
    EXPECT_EQ(m_prompts.asked.size(), 3u);
    // A preset is no file of the user's: Save asks again.
    Dialog().OpenPreset("Onion");
    Action("actionSave")->trigger();
    EXPECT_EQ(m_prompts.asked.size(), 4u);
}

TEST_F(MenuBar, OpenRecentListsTheFilesAndOpensThem) {
    // The submenu's state is brought up to date by the File menu's aboutToShow, so the signal is
    // sent before each look at it. No file has been opened yet, hence nothing to offer.
    Open(Menu("menuFile"));
    EXPECT_FALSE(Menu("menuOpenRecent")->menuAction()->isEnabled());
    // A single ampersand in an action's text would be taken as a mnemonic mark, so the list has to
    // double the one in this name, while the window title shows it as it is.
    const QString seven = WriteDome("Seven & more.DOM", 7);
    const QString eight = WriteDome("Eight.DOM", 8);
    Dialog().OpenFile(seven);
    Dialog().OpenFile(eight);
    Open(Menu("menuFile"));
    QMenu* recent = Menu("menuOpenRecent");
    ASSERT_TRUE(recent->menuAction()->isEnabled());
    QStringList texts;
    for (const QAction* action : recent->actions()) texts << action->text();
    // The file opened last comes first, and its number is the mnemonic: Eight.DOM was opened after
    // the other, so it is number 1.
    EXPECT_EQ(texts, (QStringList{"&1 Eight.DOM", "&2 Seven && more.DOM"}));
    // Index 1 is the older file. The window holds 8 sides at this point, so a 7 in the field
    // proves that the entry opened its own file.
    recent->actions()[1]->trigger();
    EXPECT_EQ(Text(1001), "7");
    EXPECT_EQ(Dialog().windowTitle(), "Seven & more.DOM - Cupolith");
}

TEST_F(MenuBar, QuitAsksWhileValuesAreUnsaved) {
    TypeInto(1001, "7");
    // Cancel must leave the window open and Discard must let it close. The first attempt uses the
    // key and the second the action, so both ways to quit are covered.
    m_prompts.unsavedAnswers = {UnsavedAnswer::Cancel};
    Keys(Qt::CTRL | Qt::Key_Q);
    EXPECT_EQ(m_prompts.questions.size(), 1u);
    EXPECT_TRUE(Dialog().isVisible());
    m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
    Action("actionQuit")->trigger();
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(MenuBar, UndoAndRedoShowWhetherThereIsAStep) {
    QMenu* edit = Menu("menuEdit");
    Open(edit);
    EXPECT_FALSE(Action("actionUndo")->isEnabled());
    EXPECT_FALSE(Action("actionRedo")->isEnabled());
    emit edit->aboutToHide();
    // Typed and not yet committed is a step too.
    TypeInto(1001, "7");
    // The menu's state is worked out when it opens, so each change of the step history needs
    // another Open before the actions are checked again.
    Open(edit);
    EXPECT_TRUE(Action("actionUndo")->isEnabled());
    Action("actionUndo")->trigger();
    EXPECT_EQ(Text(1001), "5");
    emit edit->aboutToHide();
    Open(edit);
    EXPECT_FALSE(Action("actionUndo")->isEnabled());
    EXPECT_TRUE(Action("actionRedo")->isEnabled());
    Action("actionRedo")->trigger();
    EXPECT_EQ(Text(1001), "7");
    emit edit->aboutToHide();
    // Closed, the menu leaves the keys working.
    Field(1001)->setFocus();
    // When the menu was last opened, Undo was disabled, because the one step had been taken back.
    // In Qt a disabled action ignores its shortcut, so that state must not outlast the menu:
    // Ctrl+Z has to turn the redone 7 into 5 again.
    Keys(Qt::CTRL | Qt::Key_Z);
    EXPECT_EQ(Text(1001), "5");
}

TEST_F(MenuBar, SavePictureFollowsThePanesButton) {
    Open(Menu("menuFile"));
    // No render has run in this test, so there is no picture to save, and the action has to agree
    // with the pane's button.
    EXPECT_FALSE(Action("actionSavePicture")->isEnabled());
    EXPECT_FALSE(Dialog().Preview()->SavePictureButton()->isEnabled());
}

TEST_F(MenuBar, ManualOpensTheReadme) {
    UrlCatcher catcher;
    // While this handler is set, file URLs go to the catcher and no viewer starts on the desktop.
    // The handler is global and points to a local object, so it is removed before the first
    // assertion that could leave the test.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "Open");
    Action("actionManual")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.opened.size(), 1);
    const QUrl url = catcher.opened.front();
    ASSERT_TRUE(url.isLocalFile());
    EXPECT_TRUE(url.toLocalFile().endsWith("/README.md")) << url.toString().toStdString();
    EXPECT_TRUE(QFileInfo(url.toLocalFile()).isFile());
    EXPECT_TRUE(m_prompts.shown.empty());
}

// Installed, the program opens the installed manual; else the source's.
TEST(Manual, TheInstalledOneComesFirst) {
    // A throwaway prefix laid out like an installation, with the program in bin and the manual
    // under share/doc. At first there is no manual in it, so ManualFile has to fall back to the
    // source's README.
    QTemporaryDir prefix;
    const std::filesystem::path root = ToPath(prefix.path());
    const std::filesystem::path program = root / "bin" / "cupolith";
    std::filesystem::create_directories(program.parent_path());
    const std::optional<std::filesystem::path> source = ManualFile(program);
    ASSERT_TRUE(source);
    EXPECT_EQ(source->filename(), "README.md");
    const std::filesystem::path installed = root / "share" / "doc" / "Cupolith" / "README.md";
    std::filesystem::create_directories(installed.parent_path());
    // An empty file is enough, since the test compares paths and not contents.
    QFile(FromPath(installed)).open(QIODevice::WriteOnly);
    EXPECT_EQ(ManualFile(program), installed);
}

// Every command that replaces the values asks first while they are unsaved,
// and does nothing when the answer is Cancel.
class AskBeforeReplacing : public MenuBar {
protected:
    // A file with 9 sides, which cannot be confused with the 4 that the tests type.
    QString m_nine;
    void SetUp() override {
        MenuBar::SetUp();
        m_nine = WriteDome("Nine.DOM", 9);
        // In the recent files, for Open Recent.
        Dialog().OpenFile(m_nine);
        // Starts the tests with nothing unsaved and without a file of the user's as the current
        // one, while Nine.DOM stays among the recent files.
        Dialog().OpenPreset("Onion");
        m_prompts.asked.clear();
    }

    // Sends the drag enter and then the drop, as a window gets them in a real drag. The data may
    // live on the stack, because sendEvent returns after the event has been handled.
    bool Drop(const QString& path) {
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        const QPoint at = Dialog().rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Dialog(), &enter);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&Dialog(), &drop);
        return drop.isAccepted();
    }
};

TEST_F(AskBeforeReplacing, EveryWayInAsksFirst) {
    // Each entry can be run several times. Those that go through a chooser queue their path on
    // each run; one left over after a Cancel does no harm, as it names the same file.
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"Load",
         [&] {
             m_prompts.answers.push_back(m_nine);
             Click(Button(1034));
         }},
        {"Open",
         [&] {
             m_prompts.answers.push_back(m_nine);
             Keys(Qt::CTRL | Qt::Key_O);
         }},
        {"Open Recent",
         [&] {
             Open(Menu("menuFile"));
             Menu("menuOpenRecent")->actions().front()->trigger();
         }},
        {"a preset", [&] { Dialog().OpenPreset("Moscow"); }},
        {"a dropped file", [&] { Drop(m_nine); }},
        {"the command line's file", [&] { Dialog().OpenFile(m_nine); }},
    };
    for (const auto& [what, open] : ways) {
        SCOPED_TRACE(what);
        // The round before ended with nothing unsaved, so this preset loads without a question and
        // each way starts from the same state.
        Dialog().OpenPreset("Onion");
        Field(1001)->setFocus();
        TypeInto(1001, "4");
        m_prompts.questions.clear();
        m_prompts.answers.clear();
        m_prompts.unsavedAnswers = {UnsavedAnswer::Cancel};
        open();
        ASSERT_EQ(m_prompts.questions.size(), 1u);
        EXPECT_EQ(Text(1001), "4");
        EXPECT_EQ(Dialog().windowTitle(), "Cupolith*");
        m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
        open();
        EXPECT_EQ(m_prompts.questions.size(), 2u);
        // What replaces the 4 depends on the way taken, 9 from the file or the preset's own
        // number, so the test just asks that the 4 is gone.
        EXPECT_NE(Text(1001), "4");
        EXPECT_FALSE(Dialog().HasUnsavedValues());
        // Nothing unsaved: no question.
        open();
        EXPECT_EQ(m_prompts.questions.size(), 2u);
    }
}

// Save in the question saves first, then the file is opened.
TEST_F(AskBeforeReplacing, SaveThenOpen) {
    TypeInto(1001, "4");
    const QString kept = FolderPath("Four.DOM");
    m_prompts.unsavedAnswers = {UnsavedAnswer::Save};
    // The typed values have no file yet, so Save in the question needs a path from the chooser.
    // Were Nine.DOM loaded before the save, Four.DOM would hold 9 sides instead of 4.
    m_prompts.answers = {kept};
    Dialog().OpenFile(m_nine);
    EXPECT_EQ(SidesIn(kept), 4u);
    EXPECT_EQ(Text(1001), "9");
}

}  // namespace

#include "menu_bar_test.moc"
