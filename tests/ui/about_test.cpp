// The About box, from the window's context menu and from F1.
#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <functional>

#include "tests/ui/window_fixture.h"
#include "ui/about_dlg.h"

using namespace cupolith;

namespace {

using About = WindowTest;

// Runs `act` on the first visible top-level widget of type T once it shows
// up, from inside the modal loop that shows it.
template <typename T>
void WhenShown(std::function<void(T*)> act) {
    // The menu and the dialog each hold their caller until they close, so the watch has to start
    // before the call that opens them. The timer has no parent and frees itself after the first
    // match.
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<T*>(widget); found && found->isVisible()) {
                // Stopped before act runs, because act may enter a modal loop of its own, where a
                // live timer would tick and call it again. deleteLater, since this code runs
                // inside the timer's own signal.
                timer->stop();
                timer->deleteLater();
                act(found);
                return;
            }
        }
    });
    timer->start(5);
}

TEST_F(About, OpensFromTheContextMenuAndClosesWithOk) {
    TypeInto(1001, "7");
    const QString before = Text(1001);
    bool sawAbout = false;
    WhenShown<QMenu>([&](QMenu* menu) {
        // The recent files, a separator, and About last.
        ASSERT_EQ(menu->actions().size(), 3);
        ASSERT_NE(menu->actions()[0]->menu(), nullptr);
        EXPECT_EQ(menu->actions()[0]->text(), "&Recent Files");
        EXPECT_TRUE(menu->actions()[1]->isSeparator());
        EXPECT_EQ(menu->actions().back()->text(), "&About Cupolith");
        WhenShown<CAboutDlg>([&](CAboutDlg* about) {
            sawAbout = true;
            EXPECT_EQ(about->windowTitle(), "About Cupolith");
            auto* label = about->findChild<QLabel*>("labelVersion");
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->text(), "Cupolith Version 1.0");
            auto* picture = about->findChild<QLabel*>("picture");
            ASSERT_NE(picture, nullptr);
            EXPECT_EQ(picture->pixmap().size(), QSize(70, 70));
            EXPECT_EQ(picture->size(), QSize(70, 70));
            auto* ok = about->findChild<QPushButton*>("button1");
            ASSERT_NE(ok, nullptr);
            EXPECT_TRUE(ok->isDefault());
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        menu->actions().back()->trigger();
        menu->close();
    });
    // A right click on the window's background, away from every control.
    // (The bottom right corner holds the size grip.)
    const QPoint background(2, Dialog().height() - 3);
    QWidget* page = Dialog().ControlsPage();
    ASSERT_EQ(Dialog().childAt(background), page);
    ASSERT_EQ(page->childAt(page->mapFrom(&Dialog(), background)), nullptr);
    QContextMenuEvent event(QContextMenuEvent::Mouse, page->mapFrom(&Dialog(), background),
                            Dialog().mapToGlobal(background));
    QApplication::sendEvent(page, &event);
    EXPECT_TRUE(sawAbout);
    EXPECT_EQ(Text(1001), before);
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_TRUE(m_prompts.shown.empty());
}

TEST_F(About, F1OpensItAndEscapeClosesIt) {
    bool sawAbout = false;
    WhenShown<CAboutDlg>([&](CAboutDlg* about) {
        sawAbout = true;
        QTest::keyClick(about, Qt::Key_Escape);
    });
    QApplication::setActiveWindow(&Dialog());
    Field(1019)->setFocus();
    QTest::keyClick(Field(1019), Qt::Key_F1);
    EXPECT_TRUE(sawAbout);
    // Escape also closes the main window when pressed there, so this shows that the key went to
    // the About box alone.
    EXPECT_TRUE(Dialog().isVisible());
    // F1 was pressed inside an edit field and must change neither its text nor the shape behind
    // it.
    EXPECT_EQ(Text(1019), "4");
    EXPECT_EQ(Shape().m_Meridian, 20u);
}

TEST_F(About, TheCloseButtonClosesItToo) {
    bool sawAbout = false;
    WhenShown<CAboutDlg>([&](CAboutDlg* about) {
        sawAbout = true;
        about->close();
    });
    // Returns after the box has closed, so sawAbout can be read on the next line.
    Dialog().OnAbout();
    EXPECT_TRUE(sawAbout);
    EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(About, TheWindowShowsTheProgramsIcon) {
    const QIcon icon = Dialog().windowIcon();
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    // Title bars and task bars draw it small: the small icons are there.
    for (int side : {16, 24}) EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
}

}  // namespace
