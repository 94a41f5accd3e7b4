// Render in the window's pane: POV-Ray found on PATH renders the default
// dome; without it the button is off and says why, until the user points
// at a program with CUPOLITH_POVRAY or the POV-Ray... chooser.
#include <QFile>
#include <QSignalSpy>

#include "tests/ui/preview_helpers.h"
#include "tests/ui/window_fixture.h"

using namespace cupolith;

namespace {

// Long enough for a render of the default dome in a sanitizer build on a
// loaded machine.
constexpr int kRenderWaitMs = 120000;

class WindowRender : public WindowTest {
protected:
    PreviewPane* Pane() { return Dialog().Preview(); }
    QPushButton* PovrayButton() { return Pane()->findChild<QPushButton*>("povrayButton"); }

    // A stand-in for POV-Ray that only has to be an executable file.
    QString WriteProgram(const QString& name, QFile::Permissions permissions) {
        const QString path = FolderPath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexit 1\n");
        file.close();
        EXPECT_TRUE(file.setPermissions(permissions));
        return path;
    }
    QString WriteExecutable(const QString& name) {
        return WriteProgram(name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
};

TEST_F(WindowRender, RendersTheDefaultDomeWithPovRay) {
    ASSERT_TRUE(Pane()->PovrayAvailable()) << "POV-Ray is not on the PATH; scripts/setup.sh installs it";
    ASSERT_TRUE(WaitForPreview(Pane()));
    const QImage live = Pane()->Image();
    QSignalSpy ended(Pane(), &PreviewPane::renderEnded);
    Field(1006)->setFocus();
    Click(Pane()->RenderButton());
    // The click returns while POV-Ray works; the window goes on taking keys.
    EXPECT_TRUE(Pane()->Rendering());
    EXPECT_FALSE(Pane()->RenderButton()->isEnabled());
    TypeInto(1031, "Kiosk");
    EXPECT_EQ(Text(1031), "Kiosk");
    ASSERT_TRUE(ended.count() > 0 || ended.wait(kRenderWaitMs));
    ASSERT_EQ(ended.count(), 1);
    EXPECT_TRUE(ended.at(0).at(0).toBool()) << Pane()->Note()->text().toStdString();
    EXPECT_TRUE(Pane()->View()->ShowsPicture());
    const QImage picture = Pane()->Image();
    EXPECT_NE(picture, live);
    // POV-Ray's picture is no flat colour: the sky, the ground and the dome.
    QSet<QRgb> colours;
    for (int y = 0; y < picture.height(); y += 7)
        for (int x = 0; x < picture.width(); x += 7) colours.insert(picture.pixel(x, y));
    EXPECT_GT(colours.size(), 50);
    EXPECT_TRUE(Pane()->RenderButton()->isEnabled());
    EXPECT_TRUE(m_prompts.shown.empty());
}

TEST_F(WindowRender, RendersWhatWasJustTyped) {
    // A POV-Ray that works until it is stopped.
    const QString slow = FolderPath("slow-povray");
    {
        QFile file(slow);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#!/bin/sh\nexec sleep 60\n");
    }
    ASSERT_TRUE(QFile::setPermissions(slow, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    Pane()->SetPovrayPath(slow);
    ASSERT_TRUE(WaitForPreview(Pane()));
    const QImage before = Pane()->Image();
    TypeInto(1006, "30");
    ASSERT_TRUE(Pane()->UpdatePending());
    Click(Pane()->RenderButton());
    // The typed twist was drawn before POV-Ray started, and is what it got.
    EXPECT_FALSE(Pane()->UpdatePending());
    EXPECT_TRUE(Pane()->Rendering());
    const QImage rendered = Pane()->Image();
    EXPECT_NE(rendered, before);
    QSignalSpy ended(Pane(), &PreviewPane::renderEnded);
    Pane()->CancelRender();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(kRenderWaitMs));
    EXPECT_EQ(Pane()->Image(), rendered);
}

TEST_F(WindowRender, WithoutPovRayRenderIsOffAndSaysWhy) {
    ScopedEnvironment path("PATH", "");
    ScopedEnvironment setting("CUPOLITH_POVRAY", QByteArray());
    m_dialog.reset();
    OpenWindow();
    EXPECT_FALSE(Pane()->PovrayAvailable());
    EXPECT_FALSE(Pane()->RenderButton()->isEnabled());
    EXPECT_TRUE(Pane()->RenderButton()->toolTip().contains("PATH")) << Pane()->RenderButton()->toolTip().toStdString();
    // The rest of the window works as ever.
    Click(Button(1));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
}

TEST_F(WindowRender, TheEnvironmentNamesPovRay) {
    ScopedEnvironment path("PATH", "");
    const QString program = WriteExecutable("my-povray");
    ScopedEnvironment setting("CUPOLITH_POVRAY", program.toLocal8Bit());
    m_dialog.reset();
    OpenWindow();
    EXPECT_TRUE(Pane()->PovrayAvailable());
    EXPECT_TRUE(Pane()->RenderButton()->isEnabled());
    EXPECT_TRUE(Pane()->RenderButton()->toolTip().contains(program)) << Pane()->RenderButton()->toolTip().toStdString();
}

TEST_F(WindowRender, TheUserPointsAtPovRay) {
    ScopedEnvironment path("PATH", "");
    ScopedEnvironment setting("CUPOLITH_POVRAY", QByteArray());
    m_dialog.reset();
    OpenWindow();
    ASSERT_NE(PovrayButton(), nullptr);

    // Dismissed: nothing changes.
    Click(PovrayButton());
    ASSERT_EQ(m_prompts.asked.size(), 1u);
    EXPECT_EQ(m_prompts.asked[0].kind, FileChoice::Kind::Open);
    EXPECT_FALSE(Pane()->RenderButton()->isEnabled());

    // A file that cannot run: the user is told, Render stays off.
    m_prompts.answers.push_back(WriteProgram("notes.txt", QFile::ReadOwner | QFile::WriteOwner));
    Click(PovrayButton());
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_TRUE(m_prompts.shown[0].text.contains("notes.txt"));
    EXPECT_FALSE(Pane()->RenderButton()->isEnabled());

    // A program: Render is on, silently.
    m_prompts.answers.push_back(WriteExecutable("povray-3.7"));
    Click(PovrayButton());
    EXPECT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_TRUE(Pane()->RenderButton()->isEnabled());
}

TEST_F(WindowRender, AltKeysReachRenderAndPovRay) {
    ASSERT_TRUE(WaitForPreview(Pane()));
    // Shortcuts go to the active window.
    Dialog().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog()));
    ASSERT_TRUE(Pane()->RenderButton()->isEnabled());
    Field(1006)->setFocus();
    QSignalSpy ended(Pane(), &PreviewPane::renderEnded);
    // A mnemonic clicks its button a moment later, as a click looks.
    QTest::keyClick(&Dialog(), Qt::Key_R, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Pane()->Rendering() || ended.count() > 0; }, 5000));
    EXPECT_TRUE(Field(1006)->hasFocus());  // the field keeps the keyboard
    Pane()->CancelRender();
    ASSERT_TRUE(ended.count() > 0 || ended.wait(kRenderWaitMs));

    QTest::keyClick(&Dialog(), Qt::Key_P, Qt::AltModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !m_prompts.asked.empty(); }, 5000));
    ASSERT_EQ(m_prompts.asked.size(), 1u);  // the POV-Ray chooser, dismissed
    EXPECT_EQ(m_prompts.asked[0].kind, FileChoice::Kind::Open);
    EXPECT_TRUE(Field(1006)->hasFocus());
}

TEST_F(WindowRender, ThePictureIsSavedAsAPng) {
    ASSERT_TRUE(WaitForPreview(Pane()));
    QPushButton* save = Pane()->SavePictureButton();
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());  // no picture yet
    TypeInto(1031, "Kiosk");
    QSignalSpy ended(Pane(), &PreviewPane::renderEnded);
    Click(Pane()->RenderButton());
    ASSERT_TRUE(ended.count() > 0 || ended.wait(kRenderWaitMs));
    ASSERT_TRUE(ended.at(0).at(0).toBool()) << Pane()->Note()->text().toStdString();
    ASSERT_TRUE(save->isEnabled());

    // Dismissed: nothing is written.
    Click(save);
    ASSERT_EQ(m_prompts.asked.size(), 1u);
    EXPECT_EQ(m_prompts.asked[0].kind, FileChoice::Kind::Save);
    EXPECT_EQ(m_prompts.asked[0].proposedName, "Kiosk.png");
    EXPECT_EQ(m_prompts.asked[0].defaultSuffix, "png");
    EXPECT_TRUE(QDir(FolderPath()).entryList(QDir::Files).isEmpty());

    // Chosen: POV-Ray's picture, at the size Render asked for.
    const QString path = FolderPath("kiosk picture.png");
    m_prompts.answers.push_back(path);
    Click(save);
    const QImage saved(path);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.width(), Pane()->PictureSize().width);
    EXPECT_EQ(saved.height(), Pane()->PictureSize().height);
    EXPECT_TRUE(m_prompts.shown.empty());

    // A folder that is not there: the user is told, nothing else happens.
    m_prompts.answers.push_back(FolderPath("no such folder/kiosk.png"));
    Click(save);
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_EQ(m_prompts.shown[0].kind, PromptMessage::Kind::Warning);
    EXPECT_TRUE(m_prompts.shown[0].informative.contains("no such folder"))
        << m_prompts.shown[0].informative.toStdString();

    // Back to the live view: there is no picture to save.
    Drag(Pane()->View(), QPoint(50, 50), QPoint(60, 50));
    EXPECT_FALSE(save->isEnabled());
}

}  // namespace
