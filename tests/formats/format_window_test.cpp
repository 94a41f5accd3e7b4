// The window's Format group: under the template's controls, Union chosen
// at the start, one stop on the Tab path after the template's last
// control, and Generate writing the chosen format.
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QWindow>

#include "format_test_support.h"
#include "tests/ui/window_fixture.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/face_format_choice.h"
#include "ui/preview/preview_pane.h"

using namespace cupolith;

namespace {

class FormatChoice : public WindowTest {
protected:
    static void AwaitChecked(QRadioButton* button) {
        for (int i = 0; i < 100 && !button->isChecked(); ++i) QTest::qWait(10);
    }
    QRadioButton* Radio(int k) { return Find<QRadioButton>(QString::fromLatin1(kFaceFormatButtonNames[k])); }

    // What the writer makes of the default dome in `format`.
    std::string Expected(FaceFormat format) {
        TempFolder folder;
        CDomeShape shape;
        return ReadWhole(WriteIn(shape, folder, format).path);
    }
};

TEST_F(FormatChoice, AGroupUnderTheTemplateWithTheWindowGrownToHoldIt) {
    const DialogUnits units(Dialog().font());
    auto* group = Find<QGroupBox>(QStringLiteral("groupFormat"));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), "Format");
    EXPECT_EQ(group->geometry(), units.ToPixels(kFaceFormatGroupRect));
    EXPECT_EQ(Dialog().size(), units.ToPixels(kWindowWidthUnits, kWindowHeightUnits));
    // It opens at that size, its least: it may grow, not shrink.
    EXPECT_EQ(Dialog().minimumSize(), Dialog().size());
    // Below every control of the template but the print formats' wall, which
    // it holds, inside the window.
    for (const TemplateControl& entry : MainDialogTemplate()) {
        const QRect rect = units.ToPixels(entry.rect);
        if (entry.id == 1036 || std::string_view(entry.caption) == "&Thickness")
            EXPECT_TRUE(group->geometry().contains(rect)) << entry.id << " " << entry.caption;
        else
            EXPECT_GT(group->geometry().top(), rect.bottom()) << entry.id << " " << entry.caption;
    }
    EXPECT_LE(group->geometry().bottom(), Dialog().height() - 1);
    EXPECT_LT(group->geometry().right(), Dialog().Preview()->geometry().left());
    // The preview still reaches down to the bottom margin.
    EXPECT_EQ(Dialog().Preview()->geometry().bottom(), Dialog().height() - 1 - units.ToPixelsY(kPreviewMarginUnits));

    const char* texts[] = {"&Union", "&mesh2", "&OBJ", "&glTF"};
    for (int k = 0; k < 4; ++k) {
        ASSERT_NE(Radio(k), nullptr);
        EXPECT_EQ(Radio(k)->text(), texts[k]);
        EXPECT_EQ(Radio(k)->parentWidget(), group);
        EXPECT_TRUE(Radio(k)->isVisible());
        EXPECT_EQ(Radio(k)->isChecked(), k == 0);
        EXPECT_TRUE(group->rect().contains(Radio(k)->geometry())) << k;
    }
    EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::Union);
}

TEST_F(FormatChoice, OffTheTabPathReachedByMnemonicsWhereArrowsChoose) {
    QApplication::setActiveWindow(&Dialog());
    // The template's chain is untouched: Save still leads back to the first list.
    Button(1035)->setFocus();
    QTest::keyClick(Button(1035), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), List(1000));
    QTest::keyClick(List(1000), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget(), Button(1035));

    // Alt+M from a field chooses mesh2; the arrows then move within the group.
    // Mnemonics are shortcuts, so the keys go in through the window, as the
    // platform delivers them.
    Field(1031)->setFocus();
    QWindow* window = Dialog().windowHandle();
    ASSERT_NE(window, nullptr);
    QTest::keyClick(window, Qt::Key_M, Qt::AltModifier);
    AwaitChecked(Radio(1));  // a mnemonic clicks after a short animation
    EXPECT_TRUE(Radio(1)->isChecked());
    EXPECT_EQ(QApplication::focusWidget(), Radio(1));
    EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::Mesh2);
    QTest::keyClick(Radio(1), Qt::Key_Right);
    EXPECT_TRUE(Radio(2)->isChecked());
    EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::Obj);
    QTest::keyClick(window, Qt::Key_G, Qt::AltModifier);
    AwaitChecked(Radio(3));
    EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::Gltf);
    QTest::keyClick(window, Qt::Key_U, Qt::AltModifier);
    AwaitChecked(Radio(0));
    EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::Union);
}

TEST_F(FormatChoice, GenerateWritesTheChosenFormat) {
    struct Case {
        int radio;
        FaceFormat format;
        const char* file;
    };
    for (const Case& c : {Case{1, FaceFormat::Mesh2, "Dome.INC"}, Case{2, FaceFormat::Obj, "Dome.obj"},
                          Case{3, FaceFormat::Gltf, "Dome.glb"}, Case{0, FaceFormat::Union, "Dome.INC"}}) {
        QFile::remove(FolderPath("Dome.INC"));
        QFile::remove(FolderPath("Dome.obj"));
        QFile::remove(FolderPath("Dome.glb"));
        m_prompts.shown.clear();
        Click(Radio(c.radio));
        ASSERT_TRUE(Radio(c.radio)->isChecked());
        Click(Button(1));
        const QString path = FolderPath(c.file);
        ASSERT_TRUE(QFileInfo::exists(path)) << c.file;
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{c.file});
        EXPECT_TRUE(SameText(ReadWhole(path.toStdString()), Expected(c.format))) << c.file;
        ASSERT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
        EXPECT_TRUE(m_prompts.shown.front().informative.startsWith(QFileInfo(path).absoluteFilePath()));
    }
}

TEST_F(FormatChoice, EnterOnTheChoiceRunsGenerate) {
    Click(Radio(2));
    Radio(2)->setFocus();
    QTest::keyClick(Radio(2), Qt::Key_Return);
    EXPECT_TRUE(QFileInfo::exists(FolderPath("Dome.obj")));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
}

}  // namespace
