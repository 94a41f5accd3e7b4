// The main window as a desktop program: its title, the question before
// unsaved values are thrown away, recent files, Ctrl+O and Ctrl+S, the
// settings kept between runs, a window that grows, and group boxes whose
// titles sit on their own frame.
#include <QFile>
#include <QMenu>
#include <QRadioButton>
#include <QSettings>
#include <QSizeGrip>

#include "params/dome_file.h"
#include "tests/ui/window_fixture.h"
#include "tests/ui/window_values.h"
#include "ui/file_paths.h"
#include "ui/group_box.h"
#include "ui/preview/preview_pane.h"

using namespace cupolith;

namespace {

// Each test drives a real window whose questions and file choosers are played by m_prompts.
// Replies go into its `answers` and `unsavedAnswers` before the action that needs them, because
// the action runs the prompt before it returns; afterwards `questions`, `asked` and the shown
// messages tell what came up. Reopen stands for a second run of the program: the window is
// replaced, so what the new one still knows must have been kept outside the old one.
class DesktopWindow : public WindowTest {
protected:
    // A parameter file of `sides` sides in the test's folder.
    QString WriteDome(const QString& fileName, std::uint32_t sides = 9) {
        // Only the sides differ from a default shape. The file is closed, and so flushed, when
        // `file` goes out of scope on return, before the caller can open the path.
        CDomeShape shape;
        shape.m_Sides = sides;
        const QString path = FolderPath(fileName);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(EncodeDomeFile(shape, "Kremlin")));
        return path;
    }

    // The old window is destroyed before the new one is opened, so the two never exist side by
    // side.
    void Reopen() {
        m_dialog.reset();
        OpenWindow();
    }

    // Fills a new menu on each call, so the result is the list as it stands now. The full path is
    // in each action's data, while its text shows a digit and the file name. The submenu has to be
    // there even when no file is recent, as it is used without a check.
    QStringList RecentMenu() {
        QMenu menu;
        Dialog().FillContextMenu(menu);
        QStringList files;
        for (const QAction* action : menu.findChild<QMenu*>("menuRecent")->actions())
            files << action->data().toString();
        return files;
    }
};

TEST_F(DesktopWindow, TitleNamesTheFileAndMarksUnsavedValues) {
    EXPECT_EQ(Dialog().windowTitle(), "Cupolith");
    TypeInto(1001, "6");
    EXPECT_EQ(Dialog().windowTitle(), "Cupolith*");
    // Back to the values of the start: nothing left unsaved.
    TypeInto(1001, "5");
    EXPECT_EQ(Dialog().windowTitle(), "Cupolith");

    Dialog().OpenFile(WriteDome("Kremlin.DOM"));
    EXPECT_EQ(Dialog().windowTitle(), "Kremlin.DOM - Cupolith");
    Click(Check(1014));
    EXPECT_EQ(Dialog().windowTitle(), "Kremlin.DOM* - Cupolith");
    // Queued before the click, since the chooser is answered while the click is still being
    // handled.
    m_prompts.answers.push_back(FolderPath("Smooth.DOM"));
    Click(Button(1035));
    EXPECT_EQ(Dialog().windowTitle(), "Smooth.DOM - Cupolith");
    // The dome's name counts as a value to be saved, just like the numbers.
    TypeInto(1031, "Other");
    EXPECT_EQ(Dialog().windowTitle(), "Smooth.DOM* - Cupolith");
    // A preset is no file of the user's.
    Dialog().OpenPreset("Onion");
    EXPECT_EQ(Dialog().windowTitle(), "Cupolith");
    EXPECT_FALSE(Dialog().HasUnsavedValues());
}

TEST_F(DesktopWindow, EveryWayOutAsksWhileValuesAreUnsaved) {
    // The lambdas look up Dialog() when they are called, so each acts on the window opened in its
    // own round of the loop.
    const std::function<void()> ways[] = {
        [&] { QTest::keyClick(Field(1001), Qt::Key_Escape); },
        [&] { Click(Button(2)); },
        [&] { Dialog().close(); },
    };
    for (const auto& leave : ways) {
        OpenWindow();
        TypeInto(1001, "7");
        // m_prompts outlives the window, so the questions of the previous round are dropped to let
        // the counts below start at zero.
        m_prompts.questions.clear();
        m_prompts.unsavedAnswers = {UnsavedAnswer::Cancel};
        leave();
        ASSERT_EQ(m_prompts.questions.size(), 1u);
        EXPECT_EQ(m_prompts.questions[0].text, "The dome's values are not saved.");
        EXPECT_TRUE(Dialog().isVisible());
        EXPECT_EQ(Text(1001), "7");
        m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
        leave();
        EXPECT_FALSE(Dialog().isVisible());
        // All three ways end as a rejected dialog, the window's close button included.
        EXPECT_EQ(Dialog().result(), QDialog::Rejected);
        // One question from the cancelled attempt and one from the discarded one: Cancel does not
        // silence the next question.
        EXPECT_EQ(m_prompts.questions.size(), 2u);
    }
}

TEST_F(DesktopWindow, SaveFromTheQuestionSavesThenCloses) {
    Dialog().OpenFile(WriteDome("Kremlin.DOM"));
    TypeInto(1001, "12");
    // One answer for each of the two attempts to close. Choosing Save still leads to the file
    // chooser, although the values came from a file.
    m_prompts.unsavedAnswers = {UnsavedAnswer::Save, UnsavedAnswer::Save};
    // The chooser dismissed: nothing saved, the window stays.
    m_prompts.answers.push_back(QString());
    Dialog().close();
    EXPECT_TRUE(Dialog().isVisible());
    ASSERT_EQ(m_prompts.questions.size(), 1u);
    EXPECT_EQ(m_prompts.questions[0].text, "The changes to \"Kremlin.DOM\" are not saved.");
    const QString path = FolderPath("Twelve.DOM");
    m_prompts.answers.push_back(path);
    Dialog().close();
    EXPECT_FALSE(Dialog().isVisible());
    CDomeShape saved;
    // Read back from the disk, so the test sees what was written and not what the window holds.
    LoadDomeFile(ToPath(path), saved);
    EXPECT_EQ(saved.m_Sides, 12u);
}

TEST_F(DesktopWindow, NothingChangedClosesAtOnce) {
    Dialog().OpenFile(WriteDome("Kremlin.DOM"));
    TypeInto(1001, "10");
    // Unsaved means different from the file, not merely touched: 9 to 10 and back to 9 leaves
    // nothing to ask about.
    TypeInto(1001, "9");  // the file's value again
    QTest::keyClick(Field(1001), Qt::Key_Escape);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_TRUE(m_prompts.questions.empty());
}

TEST_F(DesktopWindow, ControlOAndControlSRunLoadAndSave) {
    Field(1001)->setFocus();
    // Sent to a text field, so the shortcuts have to work while a value is being edited. No answer
    // is queued; only the kind of chooser is checked.
    QTest::keyClick(Field(1001), Qt::Key_O, Qt::ControlModifier);
    QTest::keyClick(Field(1001), Qt::Key_S, Qt::ControlModifier);
    ASSERT_EQ(m_prompts.asked.size(), 2u);
    EXPECT_EQ(m_prompts.asked[0].kind, FileChoice::Kind::Open);
    EXPECT_EQ(m_prompts.asked[1].kind, FileChoice::Kind::Save);
}

TEST_F(DesktopWindow, RecentFilesKeepTheLastEightLatestFirst) {
    EXPECT_TRUE(RecentMenu().isEmpty());
    QStringList opened;
    for (int i = 0; i < 10; ++i) {
        // Prepending keeps `opened` in the menu's order, latest first: Dome9 ends at index 0 and
        // Dome0 at index 9.
        opened.prepend(WriteDome(QStringLiteral("Dome%1.DOM").arg(i), 3 + i));
        Dialog().OpenFile(opened.front());
    }
    // Ten files were opened, so Dome9 to Dome2 stay and Dome1 and Dome0 have dropped out.
    EXPECT_EQ(RecentMenu(), opened.mid(0, 8));
    // Opening one again moves it to the top; a save counts too.
    Dialog().OpenFile(opened[5]);
    m_prompts.answers.push_back(FolderPath("Saved.DOM"));
    Click(Button(1035));
    const QStringList now = RecentMenu();
    ASSERT_EQ(now.size(), 8);
    EXPECT_EQ(now[0], FolderPath("Saved.DOM"));
    // opened[5] is Dome4. It moved to the top and the save then pushed it to second place. The
    // list is still eight long, so Dome2 has fallen off the end.
    EXPECT_EQ(now[1], opened[5]);
    EXPECT_EQ(now.count(opened[5]), 1);
    // Kept for the next run.
    Reopen();
    EXPECT_EQ(RecentMenu(), now);
}

TEST_F(DesktopWindow, ARecentFileOpensAndOneThatWentAwayLeavesTheList) {
    const QString kept = WriteDome("Kept.DOM", 7);
    const QString gone = WriteDome("Gone.DOM", 8);
    Dialog().OpenFile(kept);
    Dialog().OpenFile(gone);
    // The menu is now built from the list that was kept, not from the window that opened the
    // files.
    Reopen();
    QMenu menu;
    Dialog().FillContextMenu(menu);
    QMenu* recent = menu.findChild<QMenu*>("menuRecent");
    ASSERT_EQ(recent->actions().size(), 2);
    EXPECT_EQ(recent->actions()[0]->text(), "&1 Gone.DOM");
    EXPECT_EQ(recent->actions()[1]->text(), "&2 Kept.DOM");
    // Opening Kept.DOM moves it to the top, which puts Gone.DOM at index 1 for the second menu
    // below.
    recent->actions()[1]->trigger();
    EXPECT_EQ(Text(1001), "7");
    EXPECT_EQ(Dialog().windowTitle(), "Kept.DOM - Cupolith");
    ASSERT_TRUE(QFile::remove(gone));
    // A filled menu does not follow later changes to the list, so a new one is needed.
    QMenu again;
    Dialog().FillContextMenu(again);
    again.findChild<QMenu*>("menuRecent")->actions()[1]->trigger();
    EXPECT_EQ(m_prompts.Texts(), QStringList{"The parameter file could not be loaded."});
    EXPECT_EQ(RecentMenu(), QStringList{kept});
}

TEST_F(DesktopWindow, SettingsOutliveTheWindow) {
    // The Format choice and the window's size.
    Find<QRadioButton>("radioMesh2")->click();
    const QSize grown = Dialog().size() + QSize(200, 120);
    Dialog().resize(grown);
    // Closes the window in the ordinary way before Reopen destroys it.
    Dialog().reject();
    Reopen();
    EXPECT_TRUE(Find<QRadioButton>("radioMesh2")->isChecked());
    EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::Mesh2);
    EXPECT_EQ(Dialog().size(), grown);

    // The chooser opens in the folder of the last parameter file.
    QTemporaryDir other;
    const QString saved = QDir(other.path()).filePath("There.DOM");
    m_prompts.answers.push_back(saved);
    Click(Button(1035));
    QDir::setCurrent(m_folder.path());
    Reopen();
    Click(Button(1034));
    // The save before Reopen and the load after it. The comparison goes through QDir, so two
    // spellings of one path are equal.
    ASSERT_EQ(m_prompts.asked.size(), 2u);
    EXPECT_EQ(QDir(m_prompts.asked.back().folder), QDir(other.path()));
    // A first run opens it in the current folder.
    ClearSettings();
    Reopen();
    Click(Button(1034));
    EXPECT_EQ(QDir(m_prompts.asked.back().folder), QDir(m_folder.path()));
}

TEST_F(DesktopWindow, ThePovrayChosenIsKept) {
    // The environment belongs to the whole process, so both variables are put back at the end for
    // the tests that follow.
    const QByteArray path = qgetenv("PATH");
    const QByteArray povray = qgetenv("CUPOLITH_POVRAY");
    qunsetenv("CUPOLITH_POVRAY");
    qputenv("PATH", QByteArray());  // no povray on the search path
    Reopen();
    EXPECT_FALSE(Dialog().Preview()->PovrayAvailable());
    const QString program = FolderPath("my-povray");
    {
        // The block closes the file before it is offered as a program: its text is then on disk,
        // and Linux refuses to run a file that is still open for writing.
        QFile file(program);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 0\n");
        file.setPermissions(file.permissions() | QFile::ExeOwner);
    }
    m_prompts.answers.push_back(program);
    Dialog().OnChoosePovray();
    EXPECT_TRUE(Dialog().Preview()->PovrayAvailable());
    Reopen();
    EXPECT_TRUE(Dialog().Preview()->PovrayAvailable());
    // The environment's choice is this run's and wins.
    qputenv("CUPOLITH_POVRAY", FolderPath("nothing-here").toLocal8Bit());
    // The variable names a program that does not exist, and the window must not fall back to the
    // one chosen earlier.
    Reopen();
    EXPECT_FALSE(Dialog().Preview()->PovrayAvailable());
    qputenv("PATH", path);
    // A null array means that the variable was not set at all, which is not the same as set to
    // nothing.
    if (povray.isNull())
        qunsetenv("CUPOLITH_POVRAY");
    else
        qputenv("CUPOLITH_POVRAY", povray);
}

TEST_F(DesktopWindow, GrowingGivesThePreviewTheRoomAndLeavesTheControls) {
    QMap<QString, QRect> places;
    for (QWidget* child : Dialog().ControlsPage()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // The places are keyed by object name, so two controls of one name would hide each other.
        // Size grips may share a name, as they are not compared.
        ASSERT_FALSE(places.contains(child->objectName()) && !qobject_cast<QSizeGrip*>(child));
        places[child->objectName()] = child->geometry();
    }
    const QRect pane = Dialog().Preview()->geometry();
    const QSize start = Dialog().size();
    // A large step, a single pixel, then back to the start. Each size is measured against the
    // start, so an error that adds up from one resize to the next would show.
    for (const QSize grown : {start + QSize(300, 200), start + QSize(1, 1), start}) {
        Dialog().resize(grown);
        EXPECT_EQ(Dialog().size(), grown);
        const QRect now = Dialog().Preview()->geometry();
        EXPECT_EQ(now.topLeft(), pane.topLeft());
        // The pane takes the whole growth: 300 by 200 more for the window is 300 by 200 more for
        // the pane.
        EXPECT_EQ(now.size(), pane.size() + (grown - start));
        for (QWidget* child : Dialog().ControlsPage()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            // These two are meant to change with the window; every other control has to keep its
            // exact rectangle.
            if (child == Dialog().Preview() || qobject_cast<QSizeGrip*>(child)) continue;
            EXPECT_EQ(child->geometry(), places[child->objectName()]) << child->objectName().toStdString();
        }
    }
    // Never smaller than the template's window.
    Dialog().resize(start - QSize(50, 50));
    EXPECT_EQ(Dialog().size(), start);
    // Maximised, the pane still reaches the window's right and bottom margins.
    Dialog().showMaximized();
    // The window system may apply the new size later, so events are processed for a moment before
    // measuring.
    QTest::qWait(50);
    EXPECT_TRUE(Dialog().isMaximized());
    // The bracket is the margin below the pane at the starting size, which must be the same when
    // maximised.
    EXPECT_EQ(Dialog().Preview()->geometry().bottom(), Dialog().height() - (start.height() - pane.bottom()));
    EXPECT_EQ(Dialog().Preview()->geometry().right(), Dialog().width() - (start.width() - pane.right()));
}

TEST_F(DesktopWindow, GroupTitlesSitOnTheirOwnFrame) {
    for (CGroupBox* group : Dialog().findChildren<CGroupBox*>()) {
        const QRect title = group->TitleRect();
        // A group without a title has no rectangle to place on the frame.
        if (title.isEmpty()) continue;
        SCOPED_TRACE(group->title().toStdString());
        // The frame's line runs through the title, which stands in from the
        // left edge, clear of the border of a group the box touches there.
        EXPECT_LT(title.top(), group->FrameTop());
        EXPECT_GT(title.bottom(), group->FrameTop());
        EXPECT_GE(title.left(), 2);
    }
    auto* diagonals = Find<CGroupBox>("groupDiagonals");
    auto* wire = Find<CGroupBox>("groupWire");
    // Both boxes start at the same x, so a title at the very left of Diagonals would lie on the
    // border of Wire.
    EXPECT_EQ(diagonals->x(), wire->x());
    EXPECT_GT(diagonals->TitleRect().left(), 0);
    // Main and Secondary stand below the Diagonals frame's top line.
    for (int id : {1027, 1028}) EXPECT_GT(Check(id)->geometry().top(), diagonals->y() + diagonals->FrameTop()) << id;
    // Face and Wire cover their frame's line, as titles do.
    for (const auto& [id, name] : {std::pair{1032, "groupFace"}, std::pair{1033, "groupWire"}}) {
        auto* group = Find<CGroupBox>(name);
        // FrameTop is measured inside the group. Adding the group's y gives the line in the
        // coordinates of the check box's geometry.
        const int line = group->y() + group->FrameTop();
        EXPECT_LT(Check(id)->geometry().top(), line) << id;
        EXPECT_GT(Check(id)->geometry().bottom(), line) << id;
    }
}

}  // namespace
