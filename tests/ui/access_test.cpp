// The window for keyboard and screen reader users: what Qt's accessibility
// interface (AT-SPI's source) names each control, what the spin buttons
// tell and do, and the Tab key's rings that F6 moves between.
#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QAccessibleValueInterface>
#include <QLabel>
#include <QMenuBar>
#include <QRadioButton>
#include <QWindow>

#include "tests/ui/window_fixture.h"
#include "ui/dialog_template.h"
#include "ui/preview/preview_pane.h"

using namespace cupolith;

namespace {

class Access : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        QApplication::setActiveWindow(&Dialog());
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog()));
    }

    static QAccessibleInterface* Accessible(QWidget* widget) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
        EXPECT_NE(accessible, nullptr) << widget->objectName().toStdString();
        return accessible;
    }
    static QString NameOf(QWidget* widget) {
        QAccessibleInterface* accessible = Accessible(widget);
        return accessible ? accessible->text(QAccessible::Name) : QString();
    }

    QWidget* Focused() { return QApplication::focusWidget(); }
    QString FocusedName() { return Focused() ? Focused()->objectName() : QStringLiteral("(none)"); }
    void Press(QKeyCombination keys) { QTest::keyClick(Dialog().windowHandle(), keys.key(), keys.keyboardModifiers()); }
    void Tab(bool forward = true) { QTest::keyClick(Focused(), forward ? Qt::Key_Tab : Qt::Key_Backtab); }

    // The preview's buttons that can be pressed now, left to right.
    QList<QWidget*> PreviewStops() {
        QList<QWidget*> stops;
        for (QPushButton* button : Dialog().Preview()->findChildren<QPushButton*>())
            if (button->isVisible() && button->isEnabled()) stops << button;
        return stops;
    }
};

TEST_F(Access, EveryControlIsNamedByItsLabel) {
    const std::pair<const char*, const char*> names[] = {
        {"list1000", "Base"},
        {"field1001", "Sides"},
        {"spin1002", "Sides"},
        {"field1003", "Parameter"},
        {"list1005", "Slope"},
        {"field1006", "Twist"},
        {"list1008", "Window"},
        {"check1009", "Inverse"},
        {"field1010", "Height"},
        {"field1012", "Per Side"},
        {"check1014", "Smooth"},
        {"field1015", "Meridian"},
        {"spin1016", "Meridian"},
        {"field1017", "Parallel"},
        {"spin1018", "Parallel"},
        {"field1019", "Main Meridian"},
        {"spin1020", "Main Meridian"},
        {"field1021", "Secondary Meridian"},
        {"spin1022", "Secondary Meridian"},
        {"field1023", "Main Parallel"},
        {"spin1024", "Main Parallel"},
        {"field1025", "Secondary Parallel"},
        {"spin1026", "Secondary Parallel"},
        {"check1027", "Main diagonal"},
        {"check1028", "Secondary diagonal"},
        {"button1", "Generate"},
        {"button2", "Cancel"},
        {"field1031", "Name"},
        {"check1032", "Face"},
        {"check1033", "Wire"},
        {"button1034", "Load"},
        {"button1035", "Save"},
        {"field1036", "Thickness"},
        {"buttonPresets", "Presets"},
        {"radioUnion", "Union"},
        {"radioMesh2", "mesh2"},
        {"radioObj", "OBJ"},
        {"radioGltf", "glTF"},
        {"radioStl", "STL"},
        {"radio3mf", "3MF"},
        {"savePictureButton", "Save picture..."},
        {"povrayButton", "POV-Ray..."},
    };
    for (const auto& [object, name] : names) {
        QWidget* control = Find<QWidget>(QString::fromLatin1(object));
        ASSERT_NE(control, nullptr);
        EXPECT_EQ(NameOf(control), name) << object;
    }
    EXPECT_EQ(NameOf(Dialog().Preview()->RenderButton()), "Render");
    // Whatever the window shows for a click or a key has a name, and no
    // blanks around it; a spin button is one to a reader, not a filler.
    for (QWidget* control : Dialog().findChildren<QWidget*>()) {
        const bool operable = control->focusPolicy() != Qt::NoFocus || qobject_cast<QAbstractButton*>(control) ||
                              qobject_cast<CSpinButton*>(control);
        if (!operable || !control->isVisibleTo(&Dialog())) continue;
        const QString name = NameOf(control);
        EXPECT_FALSE(name.isEmpty()) << control->objectName().toStdString();
        EXPECT_EQ(name, name.trimmed()) << control->objectName().toStdString();
    }
    for (QWidget* spin : Dialog().findChildren<CSpinButton*>())
        EXPECT_EQ(Accessible(spin)->role(), QAccessible::SpinBox) << spin->objectName().toStdString();
    EXPECT_EQ(Accessible(List(1000))->role(), QAccessible::ComboBox);
    // The name stays the label's while the list shows another entry.
    QTest::keyClick(List(1005), Qt::Key_Down);
    EXPECT_EQ(NameOf(List(1005)), "Slope");
    EXPECT_FALSE(NameOf(Dialog().Preview()).isEmpty());
}

// A reader finds the label of a field from the field, and the field from
// the label, as AT-SPI's "labelled by" relation.
TEST_F(Access, EachLabelStandsForItsField) {
    const std::pair<const char*, int> labels[] = {
        {"labelSides", 1001},        {"labelParameter", 1003},         {"labelTwist", 1006},
        {"labelHeight", 1010},       {"labelPerSide", 1012},           {"labelMeridian", 1015},
        {"labelParallel", 1017},     {"labelMainMeridian", 1019},      {"labelSecondaryMeridian", 1021},
        {"labelMainParallel", 1023}, {"labelSecondaryParallel", 1025}, {"labelName", 1031},
        {"labelThickness", 1036},
    };
    for (const auto& [object, id] : labels) {
        auto* label = Find<QLabel>(QString::fromLatin1(object));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->buddy(), Field(id)) << object;
        bool related = false;
        for (const auto& [other, relation] : Accessible(Field(id))->relations(QAccessible::Label))
            related = related || other->object() == label;
        EXPECT_TRUE(related) << object;
    }
}

TEST_F(Access, SpinButtonsTellWhereTheyStandAndStepOnRequest) {
    QAccessibleInterface* spin = Accessible(Spin(1020));
    QAccessibleValueInterface* value = spin->valueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->currentValue().toUInt(), 4u);
    EXPECT_EQ(value->minimumValue().toUInt(), 1u);
    EXPECT_EQ(value->maximumValue().toUInt(), 250u);
    EXPECT_EQ(spin->text(QAccessible::Value), "4");
    QAccessibleActionInterface* actions = spin->actionInterface();
    ASSERT_NE(actions, nullptr);
    ASSERT_TRUE(actions->actionNames().contains(QAccessibleActionInterface::increaseAction()));
    // A step as a click makes it: the field, its total and the undo follow.
    actions->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(Text(1019), "5");
    EXPECT_EQ(Text(1015), "25");
    EXPECT_EQ(value->currentValue().toUInt(), 5u);
    Dialog().Undo();
    EXPECT_EQ(Text(1019), "4");

    // Sides wraps at its ends; a spin of a field not in use refuses.
    QAccessibleInterface* sides = Accessible(Spin(1002));
    TypeInto(1001, "3");
    sides->actionInterface()->doAction(QAccessibleActionInterface::decreaseAction());
    EXPECT_EQ(Text(1001), "150");
    EXPECT_EQ(sides->valueInterface()->maximumValue().toUInt(), 150u);
    Accessible(Spin(1016))->actionInterface()->doAction(QAccessibleActionInterface::increaseAction());
    EXPECT_EQ(Text(1015), "20");
}

TEST_F(Access, EveryButtonTakesTheFocusFromTheKeyboard) {
    // The menu bar's own overflow button is Qt's, reached through the bar.
    for (QAbstractButton* button : Dialog().findChildren<QAbstractButton*>()) {
        if (!Dialog().MenuBar()->isAncestorOf(button)) {
            EXPECT_TRUE(button->focusPolicy() & Qt::TabFocus) << button->objectName().toStdString();
        }
    }
    EXPECT_TRUE(Field(1036)->focusPolicy() & Qt::TabFocus);
}

// Tab keeps to the ring of the focused control; F6 goes on to the next:
// the template's controls, then Presets and the Format group (top to
// bottom, the checked format standing for the group), then the preview's
// buttons.
TEST_F(Access, F6MovesFromRingToRingAndTabGoesRoundEach) {
    List(1000)->setFocus();
    Press(QKeyCombination(Qt::Key_F6));
    EXPECT_EQ(FocusedName(), "buttonPresets");
    QStringList visited;
    for (int i = 0; i < 4; ++i) {
        Tab();
        visited << FocusedName();
    }
    EXPECT_EQ(visited, (QStringList{"radioUnion", "field1036", "buttonPresets", "radioUnion"}));
    Tab(false);
    EXPECT_EQ(FocusedName(), "buttonPresets");
    Tab(false);
    EXPECT_EQ(FocusedName(), "field1036");

    // The arrows choose within the group, and Tab then stops at the choice.
    Find<QRadioButton>("radioUnion")->setFocus();
    QTest::keyClick(Focused(), Qt::Key_Right);
    EXPECT_EQ(FocusedName(), "radioMesh2");
    EXPECT_TRUE(Find<QRadioButton>("radioMesh2")->isChecked());
    Tab();
    EXPECT_EQ(FocusedName(), "field1036");
    Tab(false);
    EXPECT_EQ(FocusedName(), "radioMesh2");

    // The preview's ring: Tab goes round the buttons that can be pressed.
    const QList<QWidget*> preview = PreviewStops();
    ASSERT_FALSE(preview.isEmpty());
    Press(QKeyCombination(Qt::Key_F6));
    QList<QWidget*> reached;
    for (qsizetype i = 0; i < preview.size(); ++i) {
        reached << Focused();
        Tab();
    }
    EXPECT_EQ(reached, preview);
    EXPECT_EQ(Focused(), preview.front());

    // And back round to the template's first control; Shift+F6 goes back.
    Press(QKeyCombination(Qt::Key_F6));
    EXPECT_EQ(Focused(), List(1000));
    Press(Qt::SHIFT | Qt::Key_F6);
    EXPECT_EQ(Focused(), preview.front());
    Press(Qt::SHIFT | Qt::Key_F6);
    EXPECT_EQ(FocusedName(), "buttonPresets");
}

TEST_F(Access, APreviewButtonWithTheFocusIsPressedByEnter) {
    QPushButton* povray = Find<QPushButton>("povrayButton");
    ASSERT_NE(povray, nullptr);
    povray->setFocus(Qt::TabFocusReason);
    ASSERT_EQ(Focused(), povray);
    QTest::keyClick(povray, Qt::Key_Return);
    ASSERT_EQ(m_prompts.asked.size(), 1u);  // the POV-Ray chooser, dismissed
    EXPECT_EQ(m_prompts.asked[0].kind, FileChoice::Kind::Open);
    EXPECT_TRUE(m_prompts.shown.empty());  // no Generate
}

}  // namespace
