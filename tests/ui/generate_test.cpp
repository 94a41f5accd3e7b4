// Generate: reading, the copy into the record, the include file, and what
// the user is told.
#include <QFile>
#include <QProgressDialog>
#include <QTimer>

#include "formats/include_writer.h"
#include "params/dome_file.h"
#include "tests/ui/window_fixture.h"

using namespace cupolith;

namespace {

using Generate = WindowTest;

// What the writer makes of the default dome, in a folder of its own.
QByteArray DefaultDomeFile() {
    QTemporaryDir folder;
    CDomeShape shape;
    // The empty name matches the window's name field as it opens, so the writer chooses the same
    // file name for both.
    const WriteReport report = WriteIncludeFile(shape, "", WriteOptions{folder.path().toStdString(), {}});
    // The folder goes away when the function returns, so the bytes are read out here and not the
    // path handed back. The path comes from the report, which spares this helper from knowing the
    // file's name.
    return Contents(QString::fromStdString(report.path.string()));
}

// Compares the window's file byte for byte with one the writer makes straight from a default
// CDomeShape. It therefore also fails when a value the window opens with drifts from the record's
// default.
TEST_F(Generate, WritesTheDefaultDomeAndSaysSo) {
    Click(Button(1));
    const QString path = FolderPath("Dome.INC");
    ASSERT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(Contents(path), DefaultDomeFile());
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    const PromptMessage& message = m_prompts.shown.front();
    EXPECT_EQ(message.text, "Dome Created");
    EXPECT_EQ(message.caption, "Enjoy");
    EXPECT_EQ(message.kind, PromptMessage::Kind::Plain);
    EXPECT_TRUE(message.informative.startsWith(QFileInfo(path).absoluteFilePath()))
        << message.informative.toStdString();
    EXPECT_TRUE(Dialog().isVisible());
}

// Three fields and one list give four runs, hence four messages. All four write the same Dome.INC,
// so the later runs also replace an existing file. The list gets the keypad's Enter, which Qt
// reports as a key of its own, apart from Return.
TEST_F(Generate, EnterInAnyFieldRunsItAgain) {
    for (int id : {1001, 1019, 1031}) {
        Field(id)->setFocus();
        QTest::keyClick(Field(id), Qt::Key_Return);
    }
    List(1005)->setFocus();
    QTest::keyClick(List(1005), Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(m_prompts.Texts(), QStringList(4, "Dome Created"));
    EXPECT_TRUE(Dialog().isVisible());
}

TEST_F(Generate, EnterOnAButtonPressesThatButton) {
    Button(1035)->setFocus();
    QTest::keyClick(Button(1035), Qt::Key_Return);
    // Save asked for a file (and was dismissed); no include file was written.
    EXPECT_EQ(m_prompts.asked.size(), 1u);
    // `asked` holds the questions for a file and `shown` the messages, so an empty `shown` means
    // that Generate did not run as well.
    EXPECT_TRUE(m_prompts.shown.empty());
    EXPECT_FALSE(QFileInfo::exists(FolderPath("Dome.INC")));
}

TEST_F(Generate, CopiesTheFieldsIntoTheRecord) {
    TypeInto(1001, "8");
    TypeInto(1003, "0.25");
    TypeInto(1006, "-30");
    TypeInto(1010, "1.5");
    TypeInto(1012, "2");
    // These four boxes open unticked, so one click ticks each.
    for (int id : {1009, 1014, 1027, 1028}) Click(Check(id));
    TypeInto(1031, "Onion Top");
    Click(Button(1));
    const CDomeShape& shape = Shape();
    EXPECT_EQ(shape.m_Sides, 8u);
    EXPECT_EQ(shape.m_Parameter, 0.25);
    EXPECT_EQ(shape.m_Twist, -30.0);
    EXPECT_EQ(shape.m_Height, 1.5);
    EXPECT_EQ(shape.m_PerSide, 2.0);
    EXPECT_EQ(shape.m_Inverse, 1);
    EXPECT_EQ(shape.m_Smooth, 1);
    // A ticked diagonal is stored as the number 1.0, while Inverse and Smooth are stored as 1.
    EXPECT_EQ(shape.m_MainDiagonal, 1.0);
    EXPECT_EQ(shape.m_SecondaryDiagonal, 1.0);
    // The blank in the typed name becomes an underscore in the file name.
    EXPECT_TRUE(QFileInfo::exists(FolderPath("Onion_Top.INC")));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
}

TEST_F(Generate, ElementsLeftOutAreToldInWords) {
    // EpiCycloide divides by sides + 1 - parameter: 5 sides and 6 make
    // points that are not numbers.
    CGeneratorDlg::SelectByItemData(List(1000), 0);
    // Selecting by item data does not run the change handler, so the record would keep its old
    // base. Down to the next entry and Up again comes back to the same one through the handler,
    // and the assertion below makes sure of it.
    List(1000)->setFocus();
    QTest::keyClick(List(1000), Qt::Key_Down);
    QTest::keyClick(List(1000), Qt::Key_Up);
    ASSERT_EQ(Shape().m_BaseIndex, 0);
    // The divisor becomes 5 + 1 - 6 = 0. The elements it spoils are left out, but the file is
    // still written, so the message is a warning and not an error.
    TypeInto(1003, "6");
    Click(Button(1));
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    const PromptMessage& message = m_prompts.shown.front();
    EXPECT_EQ(message.text, "Dome Created");
    EXPECT_EQ(message.kind, PromptMessage::Kind::Warning);
    EXPECT_TRUE(message.informative.contains("were left out")) << message.informative.toStdString();
    EXPECT_TRUE(QFileInfo::exists(FolderPath("Dome.INC")));
}

TEST_F(Generate, AGridTooLargeForTheFileIsRefusedInWords) {
    // A parameter file can bring wire factors whose product the totals do
    // not show: 65000 x 65001 meridians on each of 5 sides.
    CDomeShape shape;
    // 65000 x 65001 is 4,225,065,000 meridians a side, and 21,125,325,000 on 5 sides.
    shape.m_MainMeridian = 65000;
    shape.m_SecondaryMeridian = 65000;
    const QString path = FolderPath("Huge.DOM");
    {
        // The inner scope closes the file, so its bytes are on disk before the window opens it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(EncodeDomeFile(shape, "Huge")));
    }
    // The answer has to be queued before the click, because the window asks for the file during
    // it.
    m_prompts.answers.push_back(path);
    Click(Button(1034));
    // Shows that the file was loaded; otherwise Generate would run on the default dome and the
    // refusal would prove nothing.
    ASSERT_EQ(Text(1019), "65000");
    Click(Button(1));
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    const PromptMessage& message = m_prompts.shown.front();
    EXPECT_EQ(message.kind, PromptMessage::Kind::Error);
    EXPECT_TRUE(message.text.contains("too many cells")) << message.text.toStdString();
    EXPECT_FALSE(QFileInfo::exists(FolderPath("Huge.INC")));
    EXPECT_EQ(Dialog().findChild<QProgressDialog*>(), nullptr);
}

TEST_F(Generate, AFileErrorNamesTheFileAndTheReason) {
    // A folder where the include file should go cannot be replaced by it.
    const QString path = FolderPath("Dome.INC");
    ASSERT_TRUE(QDir().mkdir(path));
    Click(Button(1));
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    const PromptMessage& message = m_prompts.shown.front();
    EXPECT_EQ(message.kind, PromptMessage::Kind::Error);
    EXPECT_NE(message.text, "Dome Created");
    EXPECT_TRUE(message.informative.contains(path)) << message.informative.toStdString();
    EXPECT_TRUE(message.informative.contains("directory")) << message.informative.toStdString();
    EXPECT_TRUE(Dialog().isVisible());
    // The failed run must leave the folder in the way as it was.
    EXPECT_TRUE(QFileInfo(path).isDir());
}

TEST_F(Generate, CancelOnALargeDomeKeepsThePreviousFile) {
    const QByteArray previous = "// the previous dome\n";
    {
        QFile file(FolderPath("Dome.INC"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(previous);
    }
    // The second factor counts one more than is typed: by default 4 x (4 + 1) = 20 and 20 x (1 +
    // 1) = 40. With 0 the totals here are just 2000 and 300.
    TypeInto(1019, "2000");
    TypeInto(1021, "0");
    TypeInto(1023, "300");
    TypeInto(1025, "0");
    // Press Cancel as soon as the progress dialog shows.
    bool sawProgress = false;
    // Click does not return until Generate has ended, so the test cannot press Cancel after it.
    // The timer fires in the events handled while the file is written.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (auto* progress = Dialog().findChild<QProgressDialog*>()) {
            // A QProgressDialog can exist for a while before it shows itself, so finding it is not
            // enough.
            if (progress->isVisible()) {
                sawProgress = true;
                progress->cancel();
            }
        }
    });
    watcher.start(1);
    Click(Button(1));
    watcher.stop();
    EXPECT_TRUE(sawProgress);
    // A cancelled run leaves the old bytes in place, says nothing and leaves no progress dialog
    // behind.
    EXPECT_EQ(Contents(FolderPath("Dome.INC")), previous);
    EXPECT_TRUE(m_prompts.shown.empty());
    EXPECT_EQ(Dialog().findChild<QProgressDialog*>(), nullptr);
}

}  // namespace
