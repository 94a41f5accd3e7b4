// Generate on a large grid: its progress window with Cancel comes up while
// the file is written, found and pressed by events; a grid the disk cannot
// take is refused at once in words with both figures; and the message
// after Generate gives the writer's own counts, in their places.
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>

#include "formats/include_writer.h"
#include "formats/size_bound.h"
#include "io/free_space.h"
#include "tests/ui/window_fixture.h"

using namespace cupolith;

namespace {

const QByteArray kPrevious = "// the previous dome\n";

class GenerateProgress : public WindowTest {
protected:
    // Faces alone: Meridian and Parallel are typed totals.
    void TypeFaceGrid(const QString& meridian, const QString& parallel) {
        Click(Check(1033));  // Wire off
        TypeInto(1015, meridian);
        TypeInto(1017, parallel);
    }
};

TEST_F(GenerateProgress, ComesUpWhileWritingAndItsCancelKeepsThePreviousFile) {
    {
        QFile file(FolderPath("Dome.INC"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(kPrevious);
    }
    // Enough cells for the writer to report its progress many times.
    TypeFaceGrid("400", "1000");
    ASSERT_EQ(Shape().m_Wire, 0);
    // However fast the machine writes the grid, the writer is held at its
    // first step, events flowing, until Cancel was pressed: the window
    // comes up on its own clock meanwhile. Held once, within a bound, so
    // that a window that never comes fails below instead of hanging.
    bool held = false;
    Dialog().m_ProgressStepHook = [&held](QProgressDialog& progress) {
        if (held) return;
        held = true;
        EXPECT_TRUE(QTest::qWaitFor([&progress] { return progress.wasCanceled(); }, 60'000))
            << "Cancel was not pressed while the writer waited";
    };
    // Looks for the window by events while Generate runs; gives up after a
    // bound of ticks, so that a window that never comes fails here.
    int ticks = 0;
    bool shown = false;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        ++ticks;
        auto* progress = Dialog().findChild<QProgressDialog*>();
        if (progress == nullptr || !progress->isVisible()) return;
        shown = true;
        QPushButton* cancel = progress->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "Cancel");
        Click(cancel);
        watcher.stop();
    });
    watcher.start(10);
    Click(Button(1));
    watcher.stop();
    EXPECT_TRUE(held) << "the writer never reported its progress";
    EXPECT_TRUE(shown) << "no progress window in " << ticks << " ticks of the watcher";
    EXPECT_GT(ticks, 0) << "no event was processed while writing";
    QFile file(FolderPath("Dome.INC"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), kPrevious);
    EXPECT_EQ(QDir(FolderPath()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{"Dome.INC"});
    EXPECT_TRUE(m_prompts.shown.empty());
    EXPECT_EQ(Dialog().findChild<QProgressDialog*>(), nullptr);
}

// The grid of the window's largest counts: refused before a byte is
// written, without a frozen window or a growing hidden file.
TEST_F(GenerateProgress, AGridTheDiskCannotTakeIsRefusedAtOnce) {
    TypeFaceGrid("65000", "65000");
    TypeInto(1001, "150");
    Click(Button(1));
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    const PromptMessage& message = m_prompts.shown.front();
    EXPECT_EQ(message.kind, PromptMessage::Kind::Error);
    EXPECT_EQ(message.text, "The include file was not written: the disk has too little room.");
    const std::uint64_t bound = DiskSpaceBound(Shape(), "", FaceFormat::Union);
    const QString needed = QString::fromStdString(ByteCountText(bound));
    EXPECT_TRUE(message.informative.contains("It may take up to " + needed + ", and the disk has "))
        << message.informative.toStdString();
    EXPECT_TRUE(message.informative.startsWith(FolderPath("Dome.INC"))) << message.informative.toStdString();
    EXPECT_TRUE(QDir(FolderPath()).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    EXPECT_EQ(Dialog().findChild<QProgressDialog*>(), nullptr);
}

// The counts in the message are the writer's: elements written and left
// out, each in its place.
TEST_F(GenerateProgress, TheMessageGivesTheWritersCounts) {
    // Base 6 with a huge parameter overflows on most of the surface, not
    // all of it: some elements written, more left out.
    CGeneratorDlg::SelectByItemData(List(1000), 6);
    List(1000)->setFocus();
    QTest::keyClick(List(1000), Qt::Key_Down);
    QTest::keyClick(List(1000), Qt::Key_Up);
    ASSERT_EQ(Shape().m_BaseIndex, 6);
    TypeInto(1003, "1e154");
    Click(Button(1));
    ASSERT_EQ(m_prompts.shown.size(), 1u);

    CDomeShape shape = Shape();
    QTemporaryDir reference;
    const WriteReport report = WriteIncludeFile(shape, "", WriteOptions{reference.path().toStdString(), {}});
    ASSERT_GT(report.leftOut, 0u);
    ASSERT_GT(report.elements, 0u);
    ASSERT_NE(report.leftOut, report.elements) << "a case where a swap would not show";
    const QString expected =
        QStringLiteral("%1 of %2 elements were left out").arg(report.leftOut).arg(report.leftOut + report.elements);
    const PromptMessage& message = m_prompts.shown.front();
    EXPECT_TRUE(message.informative.contains(expected))
        << message.informative.toStdString() << "\nexpected: " << expected.toStdString();
}

}  // namespace
