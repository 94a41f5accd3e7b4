// The window's Format group: under the template's controls, Union chosen
// at the start, one stop on the Tab path after the template's last
// control, and Generate writing the chosen format.
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QSettings>
#include <QWindow>

#include "format_test_support.h"
#include "tests/ui/window_fixture.h"
#include "ui/app_settings.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/face_format_choice.h"
#include "ui/preview/preview_pane.h"

#include <cctype>

using namespace cupolith;

namespace {

QString Latin1(std::string_view text) { return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size())); }

class FormatChoice : public WindowTest {
protected:
    static void AwaitChecked(QRadioButton* button) {
        for (int i = 0; i < 100 && !button->isChecked(); ++i) QTest::qWait(10);
    }
    QRadioButton* Radio(int k) { return Find<QRadioButton>(Latin1(kKnownFormats[k].buttonName)); }
    QRadioButton* Radio(const FaceFormatEntry& entry) { return Find<QRadioButton>(FaceFormatButtonName(entry.format)); }

    // Alt and the character after the label's '&', as the platform sends it.
    static Qt::Key MnemonicKey(const FaceFormatEntry& entry) {
        const char c =
            static_cast<char>(std::toupper(static_cast<unsigned char>(entry.label[entry.label.find('&') + 1])));
        if (c >= '0' && c <= '9') return static_cast<Qt::Key>(Qt::Key_0 + (c - '0'));
        return static_cast<Qt::Key>(Qt::Key_A + (c - 'A'));
    }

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
    // The area under the menu bar, which the template lays out.
    const QWidget* area = Dialog().DialogArea();
    EXPECT_EQ(area->size(), units.ToPixels(kWindowWidthUnits, kWindowHeightUnits));
    // It opens at that size, its least: it may grow, not shrink.
    EXPECT_EQ(Dialog().minimumSize(), Dialog().size());
    // Below every control of the template but the print formats' wall and
    // foot, which it holds, inside the window.
    for (const TemplateControl& entry : MainDialogTemplate()) {
        const QRect rect = units.ToPixels(entry.rect);
        if (entry.id == 1036 || entry.id == 1037 || std::string_view(entry.caption) == "&Thickness")
            EXPECT_TRUE(group->geometry().contains(rect)) << entry.id << " " << entry.caption;
        else
            EXPECT_GT(group->geometry().top(), rect.bottom()) << entry.id << " " << entry.caption;
    }
    // The foot's box beside the wall's field, on its row.
    EXPECT_FALSE(Check(1037)->geometry().intersects(Field(1036)->geometry()));
    EXPECT_GT(Check(1037)->geometry().left(), Field(1036)->geometry().right());
    EXPECT_LE(group->geometry().bottom(), area->height() - 1);
    EXPECT_LT(group->geometry().right(), Dialog().Preview()->geometry().left());
    // The preview still reaches down to the bottom margin.
    EXPECT_EQ(Dialog().Preview()->geometry().bottom(), area->height() - 1 - units.ToPixelsY(kPreviewMarginUnits));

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

// Each format of the table has its button in the group: the object name
// scripts and tests know, the table's label, on the row of its kind.
TEST_F(FormatChoice, EveryFormatOfTheTableHasItsButton) {
    auto* group = Find<QGroupBox>(QStringLiteral("groupFormat"));
    ASSERT_NE(group, nullptr);
    const std::span<const FaceFormatEntry> formats = FaceFormats();
    ASSERT_EQ(formats.size(), std::size(kKnownFormats));
    EXPECT_EQ(group->findChildren<QRadioButton*>().size(), static_cast<qsizetype>(formats.size()));
    for (std::size_t k = 0; k < formats.size(); ++k) {
        const FaceFormatEntry& entry = formats[k];
        SCOPED_TRACE(std::string(entry.name));
        EXPECT_EQ(FaceFormatButtonName(entry.format), Latin1(kKnownFormats[k].buttonName));
        QRadioButton* button = Radio(entry);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), Latin1(entry.label));
        EXPECT_EQ(button->parentWidget(), group);
        EXPECT_TRUE(button->isVisible());
        EXPECT_EQ(button->focusPolicy(), Qt::StrongFocus);
        EXPECT_EQ(button->isChecked(), entry.format == FaceFormat::Union);
        EXPECT_TRUE(group->rect().contains(button->geometry()));
        // The formats for printing below those for showing.
        if (entry.print)
            EXPECT_GT(button->geometry().top(), Radio(0)->geometry().bottom());
        else
            EXPECT_EQ(button->geometry().top(), Radio(0)->geometry().top());
        // No two buttons overlap, nor a button the thickness field or its label.
        for (const FaceFormatEntry& other : formats.subspan(k + 1))
            EXPECT_FALSE(button->geometry().intersects(Radio(other)->geometry())) << other.name;
        EXPECT_FALSE(button->geometry().translated(group->pos()).intersects(Field(1036)->geometry()));
        EXPECT_FALSE(button->geometry().translated(group->pos()).intersects(Check(1037)->geometry()));
        // The group's tooltip names the file.
        EXPECT_TRUE(group->toolTip().contains(QStringLiteral("NAME") + Latin1(entry.extension)))
            << group->toolTip().toStdString();
    }
}

TEST_F(FormatChoice, EveryMnemonicChoosesItsFormat) {
    QApplication::setActiveWindow(&Dialog());
    QWindow* window = Dialog().windowHandle();
    ASSERT_NE(window, nullptr);
    const std::span<const FaceFormatEntry> formats = FaceFormats();
    for (std::size_t k = 0; k < formats.size(); ++k) {
        const FaceFormatEntry& entry = formats[k];
        SCOPED_TRACE(std::string(entry.name));
        // From another format, with the focus in a field.
        Radio(formats[(k + 1) % formats.size()])->setChecked(true);
        Field(1031)->setFocus();
        QTest::keyClick(window, MnemonicKey(entry), Qt::AltModifier);
        AwaitChecked(Radio(entry));
        EXPECT_TRUE(Radio(entry)->isChecked());
        EXPECT_EQ(Dialog().FaceFormatChoice(), entry.format);
    }
}

// Generate writes the chosen format's file, and its messages name the file
// as the table does.
TEST_F(FormatChoice, GenerateWritesEveryFormatOfTheTable) {
    for (const FaceFormatEntry& entry : FaceFormats()) {
        SCOPED_TRACE(std::string(entry.name));
        const QString file = QStringLiteral("Dome") + Latin1(ExtensionOf(entry.format));
        m_prompts.shown.clear();
        Click(Radio(entry));
        ASSERT_EQ(Dialog().FaceFormatChoice(), entry.format);
        Click(Button(1));
        EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{file});
        EXPECT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
        ASSERT_TRUE(QFile::remove(FolderPath(file)));

        // A folder where the file should go: the message names the file.
        ASSERT_TRUE(QDir().mkdir(FolderPath(file)));
        m_prompts.shown.clear();
        Click(Button(1));
        EXPECT_EQ(m_prompts.Texts(),
                  QStringList{QStringLiteral("The %1 could not be written.").arg(Latin1(Known(entry.format).noun))});
        ASSERT_TRUE(QDir().rmdir(FolderPath(file)));
    }
}

// The choice outlives the window, whichever format it is.
TEST_F(FormatChoice, EveryFormatIsRememberedForTheNextWindow) {
    for (const FaceFormatEntry& entry : FaceFormats()) {
        SCOPED_TRACE(std::string(entry.name));
        // From another format, so that the choice is a change.
        Click(Radio(entry.format == FaceFormat::Union ? 1 : 0));
        Click(Radio(entry));
        Dialog().reject();
        m_dialog.reset();
        OpenWindow();
        EXPECT_TRUE(Radio(entry)->isChecked());
        EXPECT_EQ(Dialog().FaceFormatChoice(), entry.format);
        EXPECT_EQ(AppSettings().Format(), entry.format);
    }
}

// The settings keep every format by its --format name; a name that is no
// format leaves the choice at the union.
TEST_F(FormatChoice, TheSettingsKeepEveryFormatByItsName) {
    // The file as it is on the disk, read from a copy that no settings
    // object has seen before.
    const auto kept = [] {
        QTemporaryDir folder;
        const QString copy = folder.filePath(QStringLiteral("kept.conf"));
        QFile::copy(QString::fromStdString(AppSettings::FilePath().string()), copy);
        return QSettings(copy, QSettings::IniFormat).value(QStringLiteral("generate/format")).toString();
    };
    QSettings settings(QStringLiteral("Cupolith"), QStringLiteral("Cupolith"));
    for (const FaceFormatEntry& entry : FaceFormats()) {
        AppSettings().SetFormat(entry.format);
        EXPECT_EQ(AppSettings().Format(), entry.format) << entry.name;
        EXPECT_EQ(kept(), Latin1(entry.name));
    }
    for (const char* other : {"", "ply", "INC", "radioStl"}) {
        settings.setValue(QStringLiteral("generate/format"), QString::fromLatin1(other));
        settings.sync();
        EXPECT_EQ(AppSettings().Format(), std::nullopt) << other;
        m_dialog.reset();
        OpenWindow();
        EXPECT_EQ(Dialog().FaceFormatChoice(), FaceFormat::Union) << other;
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
