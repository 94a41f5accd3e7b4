// The window on a small screen at twice the scale: 1280 x 720 pixels at
// QT_SCALE_FACTOR=2 (CUPOLITH_TEST_SCREEN=1280x720@2, tests/ui/CMakeLists.txt),
// 640 x 360 of the window's own. It fits the screen; the preview goes below the controls, the page
// scrolls, and every control can be brought on screen, by the keyboard too,
// with the controls at their places relative to each other.
#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QWindow>

#include "tests/ui/window_fixture.h"
#include "ui/app_settings.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/preview/preview_pane.h"
#include "ui/preview/preview_view.h"

using namespace cupolith;

namespace {

class SmallScreen : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_EQ(Dialog().screen()->devicePixelRatio(), 2.0) << "run with CUPOLITH_TEST_SCREEN=1280x720@2";
        ASSERT_EQ(Dialog().screen()->geometry().size(), QSize(640, 360)) << "run with CUPOLITH_TEST_SCREEN=1280x720@2";
    }

    // What holds the controls, and the scroll area it may lie in.
    QWidget* Page() { return List(1000)->parentWidget(); }
    QScrollArea* Scroller() { return Dialog().findChild<QScrollArea*>(); }
    static QRect OnScreen(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }
    QRect Screen() { return Dialog().screen()->geometry(); }
    static std::string Text(const QRect& r) {
        return std::to_string(r.x()) + "," + std::to_string(r.y()) + " " + std::to_string(r.width()) + "x" +
               std::to_string(r.height());
    }
    // The part of the page the window shows.
    QRect Shown() { return OnScreen(Scroller() ? Scroller()->viewport() : &Dialog()).intersected(OnScreen(&Dialog())); }
    // The whole control scrolled into view: ensureWidgetVisible would show
    // only a field's text cursor.
    void BringIntoView(QWidget* control) {
        if (!Scroller()) return;
        const QRect rect(control->mapTo(Page(), QPoint(0, 0)), control->size());
        Scroller()->ensureVisible(rect.center().x(), rect.center().y(), rect.width() / 2 + 1, rect.height() / 2 + 1);
    }
    QWidget* Focused() { return QApplication::focusWidget(); }

    // What the user sees and works with on the page, the preview's drawing
    // area (taller than the screen) aside.
    QList<QWidget*> Controls() {
        QList<QWidget*> controls;
        for (QWidget* widget : Page()->findChildren<QWidget*>()) {
            const bool seen = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLabel*>(widget) ||
                              qobject_cast<QGroupBox*>(widget) || qobject_cast<CSpinButton*>(widget) ||
                              widget->focusPolicy() != Qt::NoFocus;
            if (seen && widget->isVisibleTo(&Dialog()) && !Dialog().Preview()->View()->isAncestorOf(widget))
                controls << widget;
        }
        return controls;
    }
};

TEST_F(SmallScreen, TheWindowFitsTheScreen) {
    EXPECT_TRUE(Dialog().screen()->availableGeometry().contains(Dialog().frameGeometry()))
        << Dialog().frameGeometry().width() << "x" << Dialog().frameGeometry().height();
    EXPECT_TRUE(Screen().contains(Shown()));
    // A size kept from a larger screen gives way to this one's.
    AppSettings().SetWindowSize(QSize(1400, 900), false);
    m_dialog.reset();
    OpenWindow();
    EXPECT_TRUE(Dialog().screen()->availableGeometry().contains(Dialog().frameGeometry()));
}

TEST_F(SmallScreen, ThePreviewGivesWayBelowTheControls) {
    const QRect format = Find<QGroupBox>(QStringLiteral("groupFormat"))->geometry();
    const QRect pane = Dialog().Preview()->geometry();
    EXPECT_GT(pane.top(), format.bottom());
    EXPECT_GE(pane.left(), 0);
    EXPECT_LE(pane.right(), Page()->width() - 1);
    EXPECT_LE(pane.bottom(), Page()->height() - 1);
    // Wide enough for its buttons, none cut off.
    for (QAbstractButton* button : Dialog().Preview()->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&Dialog())) continue;
        EXPECT_TRUE(Dialog().Preview()->rect().contains(button->geometry())) << button->text().toStdString();
        EXPECT_GE(button->width(), button->minimumSizeHint().width()) << button->text().toStdString();
    }
    // The page is taller than the window shows: it scrolls.
    ASSERT_NE(Scroller(), nullptr);
    EXPECT_EQ(Scroller()->widget(), Page());
    EXPECT_GT(Page()->height(), Scroller()->viewport()->height());
    EXPECT_LE(Page()->width(), Scroller()->viewport()->width());
}

TEST_F(SmallScreen, TheControlsKeepTheirPlacesRelativeToEachOther) {
    const DialogUnits units(Dialog().font());
    for (const TemplateControl& entry : MainDialogTemplate()) {
        if (entry.kind == ControlKind::Spin || entry.kind == ControlKind::WrappingSpin) continue;
        const QString name = entry.id < 0
                                 ? QString::fromLatin1(entry.name)
                                 : QString::fromLatin1(ObjectNamePrefix(entry.kind)) + QString::number(entry.id);
        QWidget* control = Page()->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(control, nullptr) << name.toStdString();
        EXPECT_EQ(control->pos(), units.ToPixels(entry.rect).topLeft()) << name.toStdString();
    }
}

TEST_F(SmallScreen, EveryControlComesOnScreen) {
    const QList<QWidget*> controls = Controls();
    ASSERT_GT(controls.size(), 60);
    for (QWidget* control : controls) {
        BringIntoView(control);
        const QRect shown = OnScreen(control);
        const std::string name = (control->objectName().isEmpty() ? control->metaObject()->className()
                                                                  : control->objectName().toStdString());
        EXPECT_TRUE(Screen().contains(shown)) << name << " at " << Text(shown) << " off the screen " << Text(Screen());
        EXPECT_TRUE(Shown().contains(shown)) << name << " at " << Text(shown) << " outside " << Text(Shown());
    }
}

// Tab, Shift+Tab and F6 bring the control they give the focus into view.
TEST_F(SmallScreen, TheFocusedControlIsScrolledIntoView) {
    QApplication::setActiveWindow(&Dialog());
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog()));
    List(1000)->setFocus();
    const auto expectInView = [&](const char* how) {
        ASSERT_NE(Focused(), nullptr) << how;
        EXPECT_TRUE(Shown().contains(OnScreen(Focused()))) << how << " " << Focused()->objectName().toStdString();
    };
    QStringList visited;
    for (int i = 0; i < 26; ++i) {
        QTest::keyClick(Focused(), Qt::Key_Tab);
        expectInView("Tab");
        visited << Focused()->objectName();
    }
    EXPECT_EQ(visited.front(), "field1001");
    EXPECT_EQ(visited.back(), "field1001");
    QTest::keyClick(Focused(), Qt::Key_Backtab);
    QTest::keyClick(Focused(), Qt::Key_Backtab);
    EXPECT_EQ(Focused(), Button(1035));
    expectInView("Shift+Tab");
    for (int ring = 0; ring < 3; ++ring) {
        QTest::keyClick(Dialog().windowHandle(), Qt::Key_F6);
        expectInView("F6");
        for (int i = 0; i < 4; ++i) {
            QTest::keyClick(Focused(), Qt::Key_Tab);
            expectInView("Tab in a ring");
        }
    }
    // A field that fails its check gets the focus, on screen: Thickness,
    // low on the page, refused while the view is at the top (checked as a
    // print format is written).
    TypeInto(1036, "5");
    List(1000)->setFocus();
    ASSERT_FALSE(Shown().contains(OnScreen(Field(1036))));
    EXPECT_FALSE(Dialog().UpdateData(true, CGeneratorDlg::PrintSettings::Checked));
    EXPECT_EQ(Focused(), Field(1036));
    expectInView("a refused field");
}

}  // namespace
