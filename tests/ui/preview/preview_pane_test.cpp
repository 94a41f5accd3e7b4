// The preview pane as a window: it follows the shape, shows the dome
// upright and round, turns with the mouse, keeps out of the keyboard's
// way, and renders with POV-Ray in the background.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/render/povray_stand_in.h"
#include "tests/ui/preview_helpers.h"
#include "ui/preview/preview_pane.h"
#include "ui/preview/preview_renderer.h"
#include "ui/preview/preview_view.h"
#include "view/preview_mesh.h"

using namespace cupolith;

namespace {

// Long enough for any render of the default dome on a loaded machine.
constexpr int kRenderWaitMs = 120000;

// Gives each test a visible pane of one fixed size, so the mouse positions and row counts used
// below refer to the same layout.
class PaneTest : public ::testing::Test {
protected:
    void SetUp() override {
        pane.resize(440, 420);
        pane.show();
        // Waits until the window system has really shown the pane. A fatal failure in SetUp keeps
        // the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    }

    PreviewPane pane;
};

CDomeShape WithWindow(int index) {
    CDomeShape shape;
    shape.m_WindowIndex = index;
    // Comes after the index is set, so that the functions are chosen for the new index.
    shape.SelectFunctions();
    return shape;
}

// The angle is in eighths of a degree, as in QWheelEvent: 120 is one notch of a usual wheel, so
// the 240 used below is two. The event is placed at the widget's centre.
void Wheel(QWidget* widget, int degrees8) {
    const QPointF at(widget->width() / 2.0, widget->height() / 2.0);
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, degrees8), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(widget, &wheel);
}

// The signal may have arrived before the wait begins, and QSignalSpy::wait notices later ones
// only, so the count is looked at first.
bool WaitForRenderEnd(QSignalSpy& ended) { return ended.count() > 0 || ended.wait(kRenderWaitMs); }

}  // namespace

TEST_F(PaneTest, ImageFollowsTheShapeAndOnlyTheShape) {
    QSignalSpy shown(&pane, &PreviewPane::shapeShown);
    pane.ShowShape(CDomeShape());
    const QImage first = pane.Image();
    ASSERT_EQ(shown.count(), 1);

    // A new object with equal values: the pane has to compare the contents, and then neither draws
    // nor announces anything.
    pane.ShowShape(CDomeShape());  // nothing changed
    EXPECT_EQ(shown.count(), 1);
    EXPECT_EQ(pane.Image(), first);

    struct Change {
        const char* what;
        CDomeShape shape;
    };
    std::vector<Change> changes;
    changes.push_back({"window profile Cycloide", WithWindow(0)});
    CDomeShape twisted;
    twisted.m_Twist = 40;
    changes.push_back({"twist 40", twisted});
    CDomeShape smooth;
    smooth.m_Smooth = 1;
    changes.push_back({"smooth faces", smooth});
    CDomeShape noWire;
    noWire.m_Wire = 0;
    changes.push_back({"wire off", noWire});
    CDomeShape diagonals;
    diagonals.m_MainDiagonal = 1.0;
    changes.push_back({"main diagonals", diagonals});
    for (const Change& change : changes) {
        // Each round begins and ends with the default shape, so every change is compared with the
        // same first image, and the way back shows that nothing of the changed shape is left
        // behind.
        pane.ShowShape(CDomeShape());
        pane.ShowShape(change.shape);
        EXPECT_NE(pane.Image(), first) << change.what;
        pane.ShowShape(CDomeShape());
        EXPECT_EQ(pane.Image(), first) << change.what << ", and back";
    }
}

TEST_F(PaneTest, ScheduledUpdatesWaitForThePauseAndDrawOnce) {
    pane.ShowShape(CDomeShape());
    const QImage before = pane.Image();
    QSignalSpy shown(&pane, &PreviewPane::shapeShown);
    CDomeShape shape;
    // Ten shapes, from twist 5 to twist 50, are scheduled without the event loop running in
    // between, so no timer can fire before the last one is in place.
    for (int twist = 5; twist <= 50; twist += 5) {  // typing "50" and more
        shape.m_Twist = twist;
        pane.ScheduleUpdate(shape);
    }
    EXPECT_TRUE(pane.UpdatePending());
    EXPECT_EQ(pane.Image(), before);
    // Waiting runs the event loop, which lets the pause end. Ten schedulings must then give one
    // drawing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pane.UpdatePending(); }, 2000));
    EXPECT_EQ(shown.count(), 1);
    EXPECT_NE(pane.Image(), before);

    // The last scheduled shape is the one drawn.
    PreviewPane direct;
    // The images are compared pixel by pixel, so the second pane needs the same size as the first.
    direct.resize(pane.size());
    direct.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&direct));
    direct.ShowShape(shape);
    EXPECT_EQ(direct.Image(), pane.Image());
}

TEST_F(PaneTest, DefaultHemisphereStandsUprightAndRound) {
    CDomeShape shape;
    shape.m_Wire = 0;  // the bare surface's outline
    pane.ShowShape(shape);
    const QImage image = pane.Image();
    const std::vector<RowSpan> rows = PaintedRows(image);
    int top = -1;
    int bottom = -1;
    int widest = -1;
    for (int y = 0; y < static_cast<int>(rows.size()); ++y) {
        if (!rows[y].Painted()) {
            continue;
        }
        // The first painted row sets top and keeps it, while bottom moves along with each painted
        // row.
        top = top < 0 ? y : top;
        bottom = y;
        // The comparison is strict, so among rows of equal width the uppermost one counts as the
        // widest.
        if (widest < 0 || rows[y].Width() > rows[widest].Width()) {
            widest = y;
        }
        // Symmetric about the image's vertical axis.
        EXPECT_NEAR(rows[y].Middle(), (image.width() - 1) * 0.5, 3.0) << "row " << y;
        // Seen from above its rim, the surface hides everything behind it:
        // no background shows through between neighbouring triangles.
        for (int x = rows[y].left; x <= rows[y].right; ++x) {
            // The mask drops the alpha byte, so that colours alone are compared.
            ASSERT_NE(image.pixel(x, y) & 0xffffff, PreviewStyle{}.background & 0xffffff) << x << ", " << y;
        }
    }
    ASSERT_GE(top, 0) << "nothing painted";
    const int height = bottom - top + 1;
    const int width = rows[widest].Width();
    // Rules out a tiny dome, for which height / 20 would be next to 0 and the proportions below
    // would say little.
    ASSERT_GT(height, image.height() / 3);
    // Upright: narrow at the top, widest in the lower half, wider than
    // high, nothing of the dome touching the image's edges.
    EXPECT_LT(rows[top + height / 20].Width(), width * 0.45);
    // With a height of 200 rows, the widest row has to lie more than 100 rows below the top, and
    // the width has to be between 201 and 399 pixels.
    EXPECT_GT(widest - top, height / 2);
    EXPECT_GT(width, height);
    EXPECT_LT(width, 2 * height);
    EXPECT_GT(top, 2);
    EXPECT_LT(bottom, image.height() - 3);
    // Turned about the vertical axis, a round dome looks the same.
    Drag(pane.View(), QPoint(200, 150), QPoint(300, 150));
    // Makes sure that the drag turned the camera at all; otherwise the comparison would be between
    // two equal views.
    EXPECT_NE(pane.View()->Camera().YawDegrees(), 0.0);
    const QImage turned = pane.Image();
    const std::vector<RowSpan> turnedRows = PaintedRows(turned);
    for (int y = 0; y < static_cast<int>(turnedRows.size()); ++y) {
        EXPECT_EQ(turnedRows[y].Painted(), rows[y].Painted()) << "row " << y;
        if (turnedRows[y].Painted() && rows[y].Painted()) {
            // The surface consists of flat triangles, so its outline shifts slightly as they turn.
            // A few pixels are allowed for that.
            EXPECT_NEAR(turnedRows[y].Width(), rows[y].Width(), 3) << "row " << y;
        }
    }

    // Seen from (nearly) straight above, the outline is a circle.
    Drag(pane.View(), QPoint(200, 100), QPoint(200, 400));
    // The drag of 300 pixels runs into the pitch limit, so the angle is the constant itself and
    // can be compared exactly.
    ASSERT_EQ(pane.View()->Camera().PitchDegrees(), OrbitCamera::kMaxPitchDegrees);
    const std::vector<RowSpan> above = PaintedRows(pane.Image());
    int aboveTop = -1;
    int aboveBottom = -1;
    int aboveWidth = 0;
    for (int y = 0; y < static_cast<int>(above.size()); ++y) {
        if (above[y].Painted()) {
            aboveTop = aboveTop < 0 ? y : aboveTop;
            aboveBottom = y;
            aboveWidth = std::max(aboveWidth, above[y].Width());
        }
    }
    ASSERT_GE(aboveTop, 0);
    const double centre = (aboveTop + aboveBottom) * 0.5;
    // Both edge rows belong to the circle, hence the 1: painted rows 100 to 299 give a radius of
    // 100 and a centre of 199.5.
    const double radius = (aboveBottom - aboveTop + 1) * 0.5;
    EXPECT_NEAR(aboveWidth * 0.5, radius, 2.0);
    for (int y = aboveTop; y <= aboveBottom; ++y) {
        const double half = above[y].Width() * 0.5;
        // Half the row's width and the row's distance from the centre must make up the radius by
        // Pythagoras. With radius 100 and centre 199.5, row 139 lies 60 from the centre, so it
        // should be about 160 pixels wide.
        EXPECT_NEAR(std::hypot(half, y + 0.5 - centre), radius, 2.5) << "row " << y;
        EXPECT_NEAR(above[y].Middle(), (pane.Image().width() - 1) * 0.5, 2.0) << "row " << y;
    }
}

TEST_F(PaneTest, MouseTurnsAndZoomsAndDoubleClickResets) {
    pane.ShowShape(CDomeShape());
    const QImage start = pane.Image();
    PreviewView* view = pane.View();

    Drag(view, QPoint(100, 100), QPoint(160, 130));
    const QImage dragged = pane.Image();
    EXPECT_NE(dragged, start);

    Wheel(view, 240);
    EXPECT_NE(pane.Image(), dragged);

    // One double click has to undo both the drag and the zoom, since the image must match the
    // first one exactly.
    QTest::mouseDClick(view, Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_EQ(pane.Image(), start);

    // A new shape keeps the user's view.
    Drag(view, QPoint(100, 100), QPoint(100, 40));
    const double pitch = view->Camera().PitchDegrees();
    pane.ShowShape(WithWindow(0));
    // The angle must be untouched by the new shape, not just close to the old one, so no tolerance
    // is given.
    EXPECT_EQ(view->Camera().PitchDegrees(), pitch);
}

TEST_F(PaneTest, HugeGridIsDrawnCoarserAndSaysSo) {
    pane.ShowShape(CDomeShape());
    EXPECT_TRUE(pane.Note()->isHidden());
    CDomeShape huge;
    // The numbers fit together: 2000 * (9 + 1) gives 20000 meridians for a side, 3000 * (1 + 1)
    // gives 6000 parallels, and the default 5 sides make the 100000 x 6000 that the note must
    // name. The note tells the full grid, not the coarser one that is drawn.
    huge.m_MainMeridian = 2000;
    huge.m_SecondaryMeridian = 9;
    huge.m_MainParallel = 3000;
    huge.m_SecondaryParallel = 1;
    huge.m_Meridian = 20000;
    huge.m_Parallel = 6000;
    pane.ShowShape(huge);
    EXPECT_TRUE(pane.View()->Mesh().coarse);
    EXPECT_LE(pane.View()->Mesh().triangles.size(), 80000u);
    EXPECT_FALSE(pane.Note()->isHidden());
    EXPECT_TRUE(pane.Note()->text().contains("Coarser preview of a 100000 x 6000 grid"))
        << pane.Note()->text().toStdString();

    // Reckoned the same way, a side would have 65000 * 65001 = 4225065000 meridians, which still
    // fits into 32 unsigned bits, but 150 sides go far beyond them. The pane has to answer with a
    // note.
    huge.m_SecondaryMeridian = 65000;
    huge.m_MainMeridian = 65000;
    huge.m_Sides = 150;
    pane.ShowShape(huge);
    EXPECT_TRUE(pane.Note()->text().contains("too large")) << pane.Note()->text().toStdString();
}

TEST_F(PaneTest, KeepsOutOfTheKeyboardsWay) {
    EXPECT_EQ(pane.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(pane.View()->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(pane.RenderButton()->focusPolicy(), Qt::TabFocus);
    // Qt makes a push button in a dialog an auto-default one unless told otherwise, and then Enter
    // in a field could press it.
    EXPECT_FALSE(pane.RenderButton()->autoDefault());
    // A click focuses nothing in the pane; the keyboard reaches its buttons
    // and nothing else.
    for (QWidget* child : pane.findChildren<QWidget*>()) {
        EXPECT_FALSE(child->focusPolicy() & Qt::ClickFocus) << child->metaObject()->className();
        // This works both ways: a button has to be reachable by Tab, and a child that is no button
        // must not be.
        EXPECT_EQ(bool(child->focusPolicy() & Qt::TabFocus), qobject_cast<QAbstractButton*>(child) != nullptr)
            << child->metaObject()->className();
    }

    // In a dialog: the fields keep the focus while the pane is used, Tab
    // goes from field to field, and Enter does not press Render.
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* first = new QLineEdit(&dialog);
    auto* second = new QLineEdit(&dialog);
    // Qt's Tab order follows the order of creation, not the layout. Created after both fields, the
    // pane comes behind them, so Tab leads from the first field straight to the second.
    auto* inDialog = new PreviewPane(&dialog);
    layout->addWidget(first);
    layout->addWidget(inDialog);
    layout->addWidget(second);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.activateWindow();
    first->setFocus();
    // A widget has the focus only while its window is active, and the window system may activate
    // it a little later, so the test waits.
    ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }, 2000));
    // Watches the button itself, so that a press by Enter would be seen even if no render came of
    // it.
    QSignalSpy clicked(inDialog->RenderButton(), &QPushButton::clicked);
    inDialog->ShowShape(CDomeShape());
    Drag(inDialog->View(), QPoint(50, 50), QPoint(90, 60));
    Wheel(inDialog->View(), 120);
    QTest::mouseDClick(inDialog->View(), Qt::LeftButton, Qt::NoModifier, QPoint(50, 50));
    EXPECT_TRUE(first->hasFocus());
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(clicked.count(), 0);
    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
}

TEST(PaneWithoutPovray, RenderIsDisabledAndSaysWhy) {
    // Set before the pane exists, so that POV-Ray is not found whenever the pane looks for it.
    ScopedEnvironment emptyPath("PATH", "");
    PreviewPane pane;
    pane.ShowShape(CDomeShape());
    EXPECT_FALSE(pane.PovrayAvailable());
    EXPECT_FALSE(pane.RenderButton()->isEnabled());
    EXPECT_TRUE(pane.RenderButton()->toolTip().contains("PATH")) << pane.RenderButton()->toolTip().toStdString();
    // Called directly, past the disabled button: without a program to run, it must not enter the
    // rendering state.
    pane.StartRender();
    EXPECT_FALSE(pane.Rendering());

    // A path given by hand that leads nowhere is no better than none, and the tool tip then has to
    // name that path.
    pane.SetPovrayPath("/no/such/povray");
    EXPECT_FALSE(pane.RenderButton()->isEnabled());
    EXPECT_TRUE(pane.RenderButton()->toolTip().contains("/no/such/povray"));
}

TEST_F(PaneTest, RenderShowsPovRaysPictureWithoutBlockingTheWindow) {
    ASSERT_TRUE(pane.PovrayAvailable()) << "POV-Ray is not on the PATH; scripts/setup.sh installs it";
    EXPECT_TRUE(pane.RenderButton()->isEnabled());
    pane.SetDomeName("my dome");
    pane.ShowShape(CDomeShape());
    const QImage live = pane.Image();
    QSignalSpy ended(&pane, &PreviewPane::renderEnded);
    int ticks = 0;
    QTimer ticker;
    // The timer fires in this thread's event loop. If the render blocked the window, the ticks
    // would stay at 0.
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);

    QTest::mouseClick(pane.RenderButton(), Qt::LeftButton);
    EXPECT_TRUE(pane.Rendering());  // the click returned while POV-Ray works
    EXPECT_FALSE(pane.RenderButton()->isEnabled());
    ASSERT_TRUE(WaitForRenderEnd(ended));
    EXPECT_GT(ticks, 0);
    ASSERT_EQ(ended.count(), 1);
    // The first argument of renderEnded tells whether the render succeeded; on failure the pane's
    // note is printed as the reason.
    EXPECT_TRUE(ended.at(0).at(0).toBool()) << pane.Note()->text().toStdString();
    EXPECT_TRUE(pane.View()->ShowsPicture());
    EXPECT_NE(pane.Image(), live);
    EXPECT_TRUE(pane.RenderButton()->isEnabled());
    EXPECT_TRUE(pane.Note()->text().contains("POV-Ray picture"));

    // A drag goes back to the live view.
    Drag(pane.View(), QPoint(100, 100), QPoint(100, 101));
    EXPECT_FALSE(pane.View()->ShowsPicture());
}

TEST_F(PaneTest, CancelStopsPovRayAndCleansUp) {
    TempFolder bin;
    TempFolder temporary;
    // Temporary files go into an empty folder of the test's own. The render folder is then found
    // as an entry of it, and an empty folder at the end proves that it was removed.
    ScopedEnvironment tmp("TMPDIR", QByteArray::fromStdString(temporary.path().string()));
    // A POV-Ray that never finishes by itself.
    const auto slow = WriteScript(bin / "slow-povray", "echo started > started.txt\nexec sleep 60\n");
    pane.SetPovrayPath(QString::fromStdString(slow.string()));
    ASSERT_TRUE(pane.PovrayAvailable());
    pane.ShowShape(CDomeShape());
    QSignalSpy ended(&pane, &PreviewPane::renderEnded);
    pane.StartRender();
    ASSERT_TRUE(pane.Rendering());
    // Wait until the stand-in runs in its render folder, then cancel.
    auto startedFile = [&]() -> bool {
        // The render folder's name is not known here, so each entry is searched for the marker.
        // The script writes it itself, which shows that the process is running and not merely
        // requested.
        for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
            if (std::filesystem::exists(entry.path() / "started.txt")) {
                return true;
            }
        }
        return false;
    };
    ASSERT_TRUE(QTest::qWaitFor(startedFile, 20000));
    // The buttons are listed in the order of their creation, so a new one created ahead of Cancel
    // would change this index.
    QTest::mouseClick(pane.findChildren<QPushButton*>().at(1), Qt::LeftButton);  // Cancel
    ASSERT_TRUE(WaitForRenderEnd(ended));
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    EXPECT_FALSE(pane.Rendering());
    EXPECT_FALSE(pane.View()->ShowsPicture());
    EXPECT_TRUE(pane.RenderButton()->isEnabled());
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));  // the render folder is gone
}

TEST(PaneClosing, StopsARunningRender) {
    TempFolder bin;
    TempFolder temporary;
    ScopedEnvironment tmp("TMPDIR", QByteArray::fromStdString(temporary.path().string()));
    // The shell writes its own process id, and exec lets sleep take over the same process. The
    // number in pid.txt is therefore that of the process the pane started, and stopping it leaves
    // no sleep behind.
    const auto slow = WriteScript(bin / "slow-povray", "echo $$ > pid.txt\nexec sleep 60\n");
    // Held by pointer, so that the pane can be destroyed in the middle of the test and the checks
    // can follow.
    auto pane = std::make_unique<PreviewPane>();
    pane->SetPovrayPath(QString::fromStdString(slow.string()));
    pane->ShowShape(CDomeShape());
    pane->StartRender();
    std::optional<std::filesystem::path> pidFile;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            for (const auto& entry : std::filesystem::directory_iterator(temporary.path())) {
                // The shell creates the file before echo has written to it, so the test waits for
                // content and not for existence. With an empty string std::stoi would throw.
                if (!ReadFile(entry.path() / "pid.txt").empty()) {
                    pidFile = entry.path() / "pid.txt";
                    return true;
                }
            }
            return false;
        },
        20000));
    const pid_t pid = std::stoi(ReadFile(*pidFile));
    // Signal 0 is not delivered; it merely asks whether the process exists. This check makes the
    // one after the reset meaningful.
    ASSERT_EQ(::kill(pid, 0), 0);
    pane.reset();  // the dialog closes while POV-Ray works
    EXPECT_EQ(::kill(pid, 0), -1);
    // A process that was killed but not yet waited for would still be found. ESRCH therefore means
    // that the pane's destructor both ended the process and collected it before returning.
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path()));
}

TEST_F(PaneTest, PovRaysErrorsAreShownInThePane) {
    TempFolder bin;
    const auto failing = WriteScript(bin / "failing-povray",
                                     "echo \"File 'cupolith_scene.pov' line 3: Parse Error: something odd\" >&2\n"
                                     "exit 1\n");
    pane.SetPovrayPath(QString::fromStdString(failing.string()));
    pane.ShowShape(CDomeShape());
    QSignalSpy ended(&pane, &PreviewPane::renderEnded);
    pane.StartRender();
    ASSERT_TRUE(WaitForRenderEnd(ended));
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    EXPECT_FALSE(pane.Note()->isHidden());
    // Looks for the core of the message and not the whole line, so the pane may present the rest
    // as it likes.
    EXPECT_TRUE(pane.Note()->text().contains("Parse Error: something odd")) << pane.Note()->text().toStdString();
    EXPECT_FALSE(pane.View()->ShowsPicture());
}

TEST(PreviewRenderer, TellsMainAndSecondaryLinesApart) {
    CDomeShape shape;
    // Without faces, no surface covers the lines, and the main diagonals bring in the third line
    // colour that is counted below.
    shape.m_Face = 0;
    shape.m_MainDiagonal = 1.0;
    const PreviewMesh mesh = BuildPreviewMesh(shape);
    OrbitCamera camera;
    camera.Frame(FrameMesh(mesh));
    // Counts the pixels that have exactly this colour, without regard to alpha. Pixels blended
    // with their surroundings at a line's edge do not count.
    auto count = [](const QImage& image, QRgb colour) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff) ? 1 : 0;
            }
        }
        return n;
    };
    PreviewStyle style;
    const QImage image = RenderPreview(mesh, camera, QSize(400, 360), style);
    const int main = count(image, style.mainLine);
    const int secondary = count(image, style.secondaryLine);
    const int diagonal = count(image, style.diagonalLine);
    EXPECT_GT(main, 1000);
    EXPECT_GT(secondary, 1000);
    EXPECT_GT(diagonal, 500);

    // A dense frame draws its main lines thin.
    style.mostThickMeridians = 0;
    const int thin = count(RenderPreview(mesh, camera, QSize(400, 360), style), style.mainLine);
    EXPECT_LT(thin, main * 3 / 4);
    EXPECT_GT(thin, main / 4);
}

TEST_F(PaneTest, ADarkPaletteGivesADarkPane) {
    pane.ShowShape(CDomeShape());
    // The usual light palette keeps the usual colours.
    EXPECT_EQ(pane.Image().pixel(2, 2) & 0xffffff, PreviewStyle{}.background & 0xffffff);

    QPalette dark;
    dark.setColor(QPalette::Window, QColor(40, 40, 44));
    dark.setColor(QPalette::Base, QColor(30, 31, 34));
    dark.setColor(QPalette::Text, QColor(230, 230, 230));
    dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
    // No shape is shown again after this, so the pane has to redraw on the palette change alone.
    pane.setPalette(dark);
    const QImage image = pane.Image();
    // A pixel in the corner, clear of the dome, shows the ground. It must have the palette's Base
    // colour and not the slightly lighter Window colour.
    EXPECT_EQ(image.pixel(2, 2) & 0xffffff, QColor(30, 31, 34).rgb() & 0xffffff);
    // The lines stand out on it: some pixels are far lighter than the ground.
    int light = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            // Lightness runs from 0 to 255: the ground's is 32 and the text colour's is 230, so
            // 150 separates them clearly.
            light += QColor(image.pixel(x, y)).lightness() > 150 ? 1 : 0;
        }
    }
    EXPECT_GT(light, 500);
    // The note over the drawing is dark too.
    pane.ShowShape([] {
        CDomeShape shape;
        // With neither faces nor wire there is nothing to draw, which makes the pane show its
        // note.
        shape.m_Face = shape.m_Wire = 0;
        return shape;
    }());
    ASSERT_FALSE(pane.Note()->isHidden());
    // The text stops before the alpha value, which the test leaves open.
    EXPECT_TRUE(pane.Note()->styleSheet().contains("rgba(30, 31, 34")) << pane.Note()->styleSheet().toStdString();

    // A default palette takes the dark colours back, and the pane has to follow in this direction
    // too.
    pane.setPalette(QPalette());
    EXPECT_EQ(pane.Image().pixel(2, 2) & 0xffffff, PreviewStyle{}.background & 0xffffff);
}

TEST_F(PaneTest, APictureThatIsNoPngIsToldNotShown) {
    TempFolder bin;
    // The script exits with 0 and leaves a file under the picture's name, so neither the exit code
    // nor the file's existence may count as success; the contents must decide.
    const auto garbage = WriteScript(bin / "garbage-povray", "echo garbage > cupolith_render.png\nexit 0\n");
    pane.SetPovrayPath(QString::fromStdString(garbage.string()));
    pane.ShowShape(CDomeShape());
    QSignalSpy ended(&pane, &PreviewPane::renderEnded);
    pane.StartRender();
    ASSERT_TRUE(WaitForRenderEnd(ended));
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    EXPECT_FALSE(pane.View()->ShowsPicture());
    // A failed render must not leave anything to save.
    EXPECT_FALSE(pane.SavePictureButton()->isEnabled());
    EXPECT_TRUE(pane.Note()->text().contains("its picture is not a PNG of")) << pane.Note()->text().toStdString();
}
