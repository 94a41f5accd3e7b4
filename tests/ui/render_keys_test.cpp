// The keyboard while POV-Ray renders: Escape stops the render and leaves
// the window, and the render's Cancel is reached by Tab and by its Alt key.
#include <QFile>
#include <QSignalSpy>
#include <QWindow>

#include "tests/ui/preview_helpers.h"
#include "tests/ui/window_fixture.h"

using namespace cupolith;

namespace {

// Long enough for a stopped render to be told in a sanitizer build on a
// loaded machine.
constexpr int kStopWaitMs = 120000;

class RenderKeys : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // A POV-Ray that works until it is stopped.
        const QString slow = FolderPath("slow-povray");
        QFile file(slow);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexec sleep 60\n");
        file.close();
        ASSERT_TRUE(QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        Pane()->SetPovrayPath(slow);
        ASSERT_TRUE(WaitForPreview(Pane()));
        QApplication::setActiveWindow(&Dialog());
    }

    PreviewPane* Pane() { return Dialog().Preview(); }

    void StartRender() {
        Pane()->StartRender();
        ASSERT_TRUE(Pane()->Rendering());
    }

    // Until the render has ended; true when it did.
    bool RenderEnds(QSignalSpy& ended) { return ended.count() > 0 || ended.wait(kStopWaitMs); }
};

TEST_F(RenderKeys, EscapeStopsTheRenderAndNothingElse) {
    TypeInto(1001, "7");  // unsaved values: closing would ask
    StartRender();
    QSignalSpy ended(Pane(), &PreviewPane::renderEnded);
    QTest::keyClick(Field(1001), Qt::Key_Escape);
    ASSERT_TRUE(RenderEnds(ended));
    EXPECT_FALSE(ended.at(0).at(0).toBool());
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_TRUE(m_prompts.questions.empty());
    EXPECT_EQ(Text(1001), "7");
    // With POV-Ray stopped, Escape is the window's again.
    m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
    QTest::keyClick(Field(1001), Qt::Key_Escape);
    EXPECT_EQ(m_prompts.questions.size(), 1u);
    EXPECT_FALSE(Dialog().isVisible());
}

TEST_F(RenderKeys, TabReachesTheRendersCancelAfterSave) {
    QPushButton* cancel = Pane()->CancelButton();
    // Not on the path while nothing renders.
    Button(1035)->setFocus();
    QTest::keyClick(Button(1035), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), List(1000));
    StartRender();
    Button(1035)->setFocus();
    QTest::keyClick(Button(1035), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), cancel);
    QTest::keyClick(cancel, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), List(1000));
    QTest::keyClick(List(1000), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), cancel);
    QSignalSpy ended(Pane(), &PreviewPane::renderEnded);
    QTest::keyClick(cancel, Qt::Key_Space);
    ASSERT_TRUE(RenderEnds(ended));
    EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(RenderKeys, AltCStopsTheRender) {
    EXPECT_EQ(Pane()->CancelButton()->text(), "&Cancel");
    StartRender();
    Field(1006)->setFocus();
    QSignalSpy ended(Pane(), &PreviewPane::renderEnded);
    QTest::keyClick(Dialog().windowHandle(), Qt::Key_C, Qt::AltModifier);
    ASSERT_TRUE(RenderEnds(ended));
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_TRUE(Field(1006)->hasFocus());
}

}  // namespace
