// The print formats' wall (Thickness): read and checked only when a print
// format is written, kept in the user's settings rather than in the .DOM
// file, and one undoable step like any field.
#include <QRadioButton>

#include "formats/face_format.h"
#include "params/dome_file.h"
#include "tests/ui/window_fixture.h"
#include "ui/app_settings.h"
#include "ui/face_format_choice.h"

using namespace cupolith;

namespace {

constexpr int kThickness = 1036;

class PrintSettings : public WindowTest {
protected:
    QRadioButton* Radio(FaceFormat format) { return Find<QRadioButton>(FaceFormatButtonName(format)); }

    // Types into the field and leaves it with Tab, as a user does.
    void Enter(int id, const QString& text) {
        TypeInto(id, text);
        QTest::keyClick(Field(id), Qt::Key_Tab);
    }

    void Reopen() {
        m_dialog.reset();
        OpenWindow();
    }
};

// A wall the print formats refuse stops neither Save nor the formats that
// have no wall.
TEST_F(PrintSettings, AWallOutOfRangeStopsOnlyThePrintFormats) {
    for (const char* wall : {"0", "abc", "2"}) {
        SCOPED_TRACE(wall);
        OpenWindow();
        TypeInto(kThickness, QString::fromLatin1(wall));
        m_prompts.shown.clear();
        const QString saved = FolderPath("Wall.DOM");
        QFile::remove(saved);
        m_prompts.answers.push_back(saved);
        Click(Button(1035));
        EXPECT_TRUE(m_prompts.shown.empty()) << m_prompts.Texts().join('\n').toStdString();
        EXPECT_EQ(Contents(saved), QByteArray::fromStdString(EncodeDomeFile(CDomeShape(), "")));

        for (FaceFormat format : {FaceFormat::Union, FaceFormat::Mesh2, FaceFormat::Obj}) {
            Click(Radio(format));
            Click(Button(1));
        }
        EXPECT_EQ(m_prompts.Texts(), (QStringList{"Dome Created", "Dome Created", "Dome Created"}));

        for (FaceFormat format : {FaceFormat::Stl, FaceFormat::ThreeMf}) {
            m_prompts.shown.clear();
            Click(Radio(format));
            Click(Button(1));
            EXPECT_EQ(m_prompts.Texts(), QStringList{"Thickness must be a number between 0.0001 and 1."});
            EXPECT_EQ(Dialog().focusWidget(), Field(kThickness));
            EXPECT_EQ(Field(kThickness)->selectedText(), QString::fromLatin1(wall));
        }
        EXPECT_FALSE(QFileInfo::exists(FolderPath("Dome.stl")));
        EXPECT_FALSE(QFileInfo::exists(FolderPath("Dome.3mf")));
    }
}

// The other handlers read the fields too: a refused wall says nothing there.
TEST_F(PrintSettings, EditingTheDomeSaysNothingOfTheWall) {
    TypeInto(kThickness, "0");
    TypeInto(1019, "6");
    Click(Check(1033));
    Click(Check(1033));
    EXPECT_TRUE(m_prompts.shown.empty()) << m_prompts.Texts().join('\n').toStdString();
    EXPECT_EQ(Text(1015), "30");
}

// Kept from one run to the next, by the settings alone: the .DOM file has
// no room for it, so saving and loading leave it as it is.
TEST_F(PrintSettings, TheWallIsKeptInTheSettings) {
    Enter(kThickness, "0.05");
    EXPECT_EQ(AppSettings().PrintSetting("Thickness"), "0.05");
    // Nothing is lost on closing, so nothing asks.
    EXPECT_EQ(Dialog().windowTitle(), "Cupolith");
    EXPECT_FALSE(Dialog().HasUnsavedValues());
    Reopen();
    EXPECT_EQ(Text(kThickness), "0.05");
    Click(Radio(FaceFormat::Stl));
    Click(Button(1));
    ASSERT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
    EXPECT_EQ(Shape().m_Thickness, 0.05);  // the wall the solid was written with
    // A loaded file brings the design, not the wall.
    CDomeShape other;
    other.m_Sides = 7;
    const QString path = FolderPath("Seven.DOM");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(EncodeDomeFile(other, "")));
    }
    Dialog().OpenFile(path);
    EXPECT_EQ(Text(kThickness), "0.05");
    EXPECT_EQ(Shape().m_Thickness, 0.05);
}

// A kept wall that the field would refuse is not taken.
TEST_F(PrintSettings, AKeptWallOutOfRangeIsLeftOut) {
    for (const char* kept : {"0", "1.5", "nan", "thick", ""}) {
        AppSettings().SetPrintSetting("Thickness", QString::fromLatin1(kept));
        Reopen();
        EXPECT_EQ(Text(kThickness), "0.02") << kept;
        EXPECT_EQ(Shape().m_Thickness, 0.02) << kept;
    }
}

// Closing keeps what the field holds, left or not.
TEST_F(PrintSettings, ClosingKeepsTheTypedWall) {
    TypeInto(kThickness, " 0.3 ");
    Dialog().reject();
    EXPECT_EQ(AppSettings().PrintSetting("Thickness"), "0.3");
}

TEST_F(PrintSettings, AChangeOfTheWallIsOneUndoableStep) {
    QApplication::setActiveWindow(&Dialog());
    Enter(kThickness, "0.05");
    Enter(1001, "7");
    Field(1001)->setFocus();
    QTest::keyClick(Field(1001), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(1001), "5");
    EXPECT_EQ(Text(kThickness), "0.05");
    QTest::keyClick(Field(1001), Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Text(kThickness), "0.02");
    // The settings follow what the window shows.
    EXPECT_EQ(AppSettings().PrintSetting("Thickness"), "0.02");
    QTest::keyClick(Field(1001), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(Text(kThickness), "0.05");
}

// The tooltip says where the wall is kept.
TEST_F(PrintSettings, TheTooltipSaysWhereTheWallIsKept) {
    const QString tip = Field(kThickness)->toolTip();
    EXPECT_TRUE(tip.contains(".DOM file keeps the design")) << tip.toStdString();
    EXPECT_TRUE(tip.contains("settings keep the wall")) << tip.toStdString();
}

}  // namespace

namespace {

constexpr int kFoot = 1037;

// The foot's box stands beside the wall, for the print formats alone; its
// state reaches the solid written and is kept in the settings, not in the
// .DOM file.
TEST_F(PrintSettings, TheFootIsForThePrintFormatsAndKeptInTheSettings) {
    for (const FaceFormatEntry& entry : FaceFormats()) {
        Click(Radio(entry.format));
        EXPECT_EQ(Check(kFoot)->isEnabled(), entry.print) << entry.name;
    }
    Click(Radio(FaceFormat::Stl));
    EXPECT_FALSE(Check(kFoot)->isChecked());
    Click(Check(kFoot));
    EXPECT_EQ(AppSettings().PrintSetting("Foot"), "1");
    EXPECT_FALSE(Dialog().HasUnsavedValues());
    Click(Button(1));
    ASSERT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
    EXPECT_EQ(Shape().m_Foot, 1);  // the solid was written with it
    const QString saved = FolderPath("Foot.DOM");
    m_prompts.answers.push_back(saved);
    Click(Button(1035));
    EXPECT_EQ(Contents(saved), QByteArray::fromStdString(EncodeDomeFile(CDomeShape(), "")));
    Reopen();
    EXPECT_TRUE(Check(kFoot)->isChecked());
    EXPECT_EQ(Shape().m_Foot, 1);
}

// Without Face there is no wall to carry down: Generate says so and
// writes nothing.
TEST_F(PrintSettings, TheFootWithoutTheFaceIsRefused) {
    Click(Radio(FaceFormat::ThreeMf));
    Click(Check(kFoot));
    Click(Check(1032));  // Face off
    m_prompts.shown.clear();
    Click(Button(1));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"The 3MF file was not written."});
    EXPECT_FALSE(QFileInfo::exists(FolderPath("Dome.3mf")));
    EXPECT_EQ(Dialog().focusWidget(), Check(kFoot));
}

}  // namespace
