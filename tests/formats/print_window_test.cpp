// The window's formats for printing: STL and 3MF on the Format group's
// second row, off the Tab path like the others, reached by Alt+S and Alt+3,
// and Generate writing them, with a warning when the wall folds.
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QWindow>

#include "format_test_support.h"
#include "tests/ui/window_fixture.h"
#include "ui/dialog_units.h"
#include "ui/face_format_choice.h"

using namespace cupolith;

namespace {

// Both are positions in kKnownFormats, which Radio() indexes to find a button. Reordering that
// table would point these tests at other formats' buttons.
constexpr int kStl = 4;
constexpr int k3mf = 5;

class PrintChoice : public WindowTest {
protected:
    QRadioButton* Radio(int k) {
        // The name is a string_view, which need not end in a null character, so its length is
        // passed along with its data.
        const std::string_view name = kKnownFormats[k].buttonName;
        return Find<QRadioButton>(QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())));
    }
    // Polls up to 100 times, 10 ms apart, so for about a second. It returns quietly on a timeout,
    // leaving the caller's next expectation to fail.
    static void AwaitChecked(QRadioButton* button) {
        for (int i = 0; i < 100 && !button->isChecked(); ++i) QTest::qWait(10);
    }
};

TEST_F(PrintChoice, SecondRowOfTheGroupOffTheTabPath) {
    auto* group = Find<QGroupBox>(QStringLiteral("groupFormat"));
    ASSERT_NE(group, nullptr);
    for (int k : {kStl, k3mf}) {
        ASSERT_NE(Radio(k), nullptr);
        EXPECT_EQ(Radio(k)->parentWidget(), group);
        EXPECT_TRUE(group->rect().contains(Radio(k)->geometry())) << k;
        // Strictly below the bottom of the first button, which puts the two on a lower row and not
        // merely further along the same one.
        EXPECT_GT(Radio(k)->geometry().top(), Radio(0)->geometry().bottom()) << k;
        EXPECT_FALSE(Radio(k)->isChecked());
        EXPECT_EQ(Radio(k)->focusPolicy(), Qt::StrongFocus);
    }
    EXPECT_EQ(Radio(kStl)->text(), "&STL");
    EXPECT_EQ(Radio(k3mf)->text(), "&3MF");
}

TEST_F(PrintChoice, MnemonicsChooseThem) {
    QApplication::setActiveWindow(&Dialog());
    Field(1031)->setFocus();
    QWindow* window = Dialog().windowHandle();
    // A widget has no window handle until its native window exists, and the key clicks below are
    // sent to that handle.
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_S, Qt::AltModifier);
    AwaitChecked(Radio(kStl));
    EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::Stl);
    QTest::keyClick(window, Qt::Key_3, Qt::AltModifier);
    AwaitChecked(Radio(k3mf));
    EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::ThreeMf);
}

TEST_F(PrintChoice, GenerateWritesTheChosenPrintFormat) {
    Click(Radio(kStl));
    Click(Button(1));
    ASSERT_TRUE(QFileInfo::exists(FolderPath("Dome.stl")));
    TempFolder folder;
    CDomeShape shape;
    // The window's fields are untouched, so its file must match, byte for byte, one written
    // straight from a default shape.
    EXPECT_EQ(ReadWhole(FolderPath("Dome.stl").toStdString()), ReadWhole(WriteIn(shape, folder, FaceFormat::Stl).path));
    ASSERT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
    EXPECT_EQ(m_prompts.shown.front().kind, PromptMessage::Kind::Plain);

    // Without this the second list of texts would still hold the STL's prompt and have two
    // entries.
    m_prompts.shown.clear();
    Click(Radio(k3mf));
    Click(Button(1));
    EXPECT_TRUE(QFileInfo::exists(FolderPath("Dome.3mf")));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
}

TEST_F(PrintChoice, AFoldedWallIsAWarning) {
    // "EpiCycloide", whose cusps fold the wall.
    List(1000)->setCurrentIndex(List(1000)->findText(QStringLiteral("EpiCycloide")));
    // findText gives -1 for a name not in the list, so check that the choice reached the shape
    // before expecting its warning.
    ASSERT_EQ(Shape().m_BaseIndex, 0);
    Click(Radio(kStl));
    Click(Button(1));
    ASSERT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
    EXPECT_EQ(m_prompts.shown.front().kind, PromptMessage::Kind::Warning);
    EXPECT_TRUE(m_prompts.shown.front().informative.contains("The wall 0.02 thick folds over itself at "))
        << m_prompts.shown.front().informative.toStdString();
}

}  // namespace

namespace {

TEST_F(PrintChoice, TheThicknessFieldSetsTheWall) {
    ASSERT_NE(Field(1036), nullptr);
    EXPECT_EQ(Text(1036), "0.02");
    EXPECT_EQ(Field(1036)->focusPolicy(), Qt::StrongFocus);
    auto* group = Find<QGroupBox>(QStringLiteral("groupFormat"));
    // geometry() is in the parent's coordinates, so this suits a field beside the group; the
    // buttons, its children, are measured against rect().
    EXPECT_TRUE(group->geometry().contains(Field(1036)->geometry()));
    TypeInto(1036, QStringLiteral("0.05"));
    Click(Radio(kStl));
    Click(Button(1));
    ASSERT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
    TempFolder folder;
    CDomeShape shape;
    // Equal bytes then show that the typed 0.05 reached the writer.
    shape.m_Thickness = 0.05;
    EXPECT_EQ(ReadWhole(FolderPath("Dome.stl").toStdString()), ReadWhole(WriteIn(shape, folder, FaceFormat::Stl).path));
}

TEST_F(PrintChoice, AThicknessOutOfRangeIsRefused) {
    TypeInto(1036, QStringLiteral("3"));
    Click(Radio(kStl));
    Click(Button(1));
    EXPECT_FALSE(QFileInfo::exists(FolderPath("Dome.stl")));
    // Stops here if no prompt came, since front() needs an entry.
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_TRUE(m_prompts.shown.front().text.contains("0.0001")) << m_prompts.shown.front().text.toStdString();
}

}  // namespace
