// Undo and redo of the window's values, driven with the keys: each
// committed change (a list choice, a check box, a spin step, a field left,
// a load) is one step, and going back shows the window as it was, with the
// record behind it.
#include <QFile>

#include "params/dome_file.h"
#include "tests/ui/window_fixture.h"
#include "tests/ui/window_values.h"

using namespace cupolith;

namespace {

class Undo : public WindowTest {
protected:
    void Keys(QKeyCombination keys) {
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &Dialog();
        QTest::keyClick(target, keys.key(), keys.keyboardModifiers());
    }
    void PressUndo() { Keys(Qt::CTRL | Qt::Key_Z); }
    void PressRedo() { Keys(Qt::CTRL | Qt::SHIFT | Qt::Key_Z); }

    // Types into the field and leaves it with Tab: one committed change.
    void Enter(int id, const QString& text) {
        TypeInto(id, text);
        QTest::keyClick(Field(id), Qt::Key_Tab);
    }
};

TEST_F(Undo, EachCommittedChangeIsOneStepBackAndForth) {
    QApplication::setActiveWindow(&Dialog());
    std::vector<QMap<int, QString>> states = {WindowValues(Dialog())};
    Enter(1001, "7");  // a field left
    states.push_back(WindowValues(Dialog()));
    Click(Check(1014));  // a check box
    states.push_back(WindowValues(Dialog()));
    List(1005)->setFocus();
    QTest::keyClick(List(1005), Qt::Key_Down);  // a list choice
    states.push_back(WindowValues(Dialog()));
    ClickSpin(1020, +1);  // a spin step: Main Meridian 4 -> 5, Meridian 25
    states.push_back(WindowValues(Dialog()));
    ASSERT_EQ(Text(1019), "5");
    ASSERT_EQ(Text(1015), "25");
    for (std::size_t i = 1; i < states.size(); ++i) ASSERT_NE(states[i], states[i - 1]) << i;

    for (std::size_t i = states.size() - 1; i-- > 0;) {
        PressUndo();
        EXPECT_EQ(WindowValues(Dialog()), states[i]) << "undo to " << i;
    }
    PressUndo();  // nothing before the start
    EXPECT_EQ(WindowValues(Dialog()), states[0]);
    EXPECT_EQ(Dialog().windowTitle(), "Cupolith");
    for (std::size_t i = 1; i < states.size(); ++i) {
        PressRedo();
        EXPECT_EQ(WindowValues(Dialog()), states[i]) << "redo to " << i;
    }
    PressRedo();
    EXPECT_EQ(WindowValues(Dialog()), states.back());
}

TEST_F(Undo, TheRecordComesBackWithTheControls) {
    const CDomeShape start = Shape();
    ClickSpin(1022, +1);  // Secondary Meridian 4 -> 5: Meridian 4 x 6
    ASSERT_EQ(Shape().m_Meridian, 24u);
    List(1000)->setFocus();
    QTest::keyClick(List(1000), Qt::Key_End);
    ASSERT_NE(Shape().m_BaseIndex, start.m_BaseIndex);
    PressUndo();
    PressUndo();
    EXPECT_EQ(Shape().m_Meridian, start.m_Meridian);
    EXPECT_EQ(Shape().m_SecondaryMeridian, start.m_SecondaryMeridian);
    EXPECT_EQ(Shape().m_BaseIndex, start.m_BaseIndex);
    EXPECT_EQ(Shape().m_pBaseX, start.m_pBaseX);
    // And Generate writes what the window shows again.
    Click(Button(1));
    QFile written(FolderPath("Dome.INC"));
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.readAll().contains("Dome_Face"));
}

TEST_F(Undo, ControlZInAFieldIsTheWindowsUndo) {
    QApplication::setActiveWindow(&Dialog());
    Enter(1001, "7");
    TypeInto(1003, "0.25");
    ASSERT_EQ(QApplication::focusWidget(), Field(1003));
    // The typing first, then the change before it, which the field's own
    // undo knows nothing of.
    PressUndo();
    EXPECT_EQ(Text(1003), "1");
    EXPECT_EQ(Text(1001), "7");
    PressUndo();
    EXPECT_EQ(Text(1001), "5");
    EXPECT_EQ(QApplication::focusWidget(), Field(1003));
    PressRedo();
    PressRedo();
    EXPECT_EQ(Text(1001), "7");
    EXPECT_EQ(Text(1003), "0.25");
}

TEST_F(Undo, FaceAndWireComeBackWithTheirFieldStates) {
    Click(Check(1033));  // Wire off: the totals are typed
    ASSERT_FALSE(Field(1015)->isReadOnly());
    Click(Check(1032));  // Face off turns Wire back on
    ASSERT_TRUE(Check(1033)->isChecked());
    ASSERT_FALSE(Check(1032)->isChecked());
    PressUndo();
    EXPECT_TRUE(Check(1032)->isChecked());
    EXPECT_FALSE(Check(1033)->isChecked());
    EXPECT_FALSE(Field(1015)->isReadOnly());
    EXPECT_TRUE(Field(1019)->isReadOnly());
    // The spins follow the state that came back: the totals step, the factors do not.
    ClickSpin(1016, +1);
    EXPECT_EQ(Text(1015), "21");
    EXPECT_EQ(Text(1019), "21");  // the total's change: Main Meridian 21, secondary 0
    ClickSpin(1020, +1);
    EXPECT_EQ(Text(1019), "21");  // refused while Wire is off
}

TEST_F(Undo, ALoadIsAStep) {
    CDomeShape shape;
    shape.m_Sides = 12;
    const QString path = FolderPath("Twelve.DOM");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::fromStdString(EncodeDomeFile(shape, "Twelve")));
    }
    Enter(1001, "8");
    const QMap<int, QString> before = WindowValues(Dialog());
    m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
    Dialog().OpenFile(path);
    ASSERT_EQ(Text(1001), "12");
    PressUndo();
    EXPECT_EQ(WindowValues(Dialog()), before);
    PressRedo();
    EXPECT_EQ(Text(1001), "12");
    EXPECT_EQ(Text(1031), "Twelve");
}

TEST_F(Undo, AChangeAfterAnUndoLeavesNothingToRedo) {
    Enter(1001, "7");
    Enter(1001, "8");
    PressUndo();
    ASSERT_EQ(Text(1001), "7");
    Enter(1006, "30");
    PressRedo();
    EXPECT_EQ(Text(1001), "7");
    EXPECT_EQ(Text(1006), "30");
    PressUndo();
    EXPECT_EQ(Text(1006), "0");
    EXPECT_EQ(Text(1001), "7");
}

TEST_F(Undo, ATextThatDoesNotReadComesBackAsTyped) {
    Enter(1010, "1e");  // not a number yet; no message until the next reading
    Enter(1012, "2");
    PressUndo();
    EXPECT_EQ(Text(1010), "1e");
    EXPECT_EQ(Text(1012), "1");
    EXPECT_TRUE(m_prompts.shown.empty());
}

}  // namespace
