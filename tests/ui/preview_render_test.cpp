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

}  // namespace
