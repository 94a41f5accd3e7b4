// The live preview in the window: it follows every kind of edit and only
// real changes, reads the fields without a word to the user, stays out of
// the way of the template's controls, and shows the default dome upright
// and round.
#include <QFileInfo>
#include <QSignalSpy>

#include <cmath>
#include <functional>

#include "tests/ui/preview_helpers.h"
#include "tests/ui/window_fixture.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"

using namespace cupolith;

namespace {

class WindowPreview : public WindowTest {
protected:
    PreviewPane* Pane() { return Dialog().Preview(); }

    // The preview once it has followed the last edit.
    QImage Settled() {
        EXPECT_TRUE(WaitForPreview(Pane()));
        return Pane()->Image();
    }
};

// One user action and what it is.
struct Edit {
    const char* what;
    std::function<void()> act;
};

TEST_F(WindowPreview, FollowsEveryKindOfEdit) {
    ASSERT_NE(Pane(), nullptr);
    QImage before = Settled();
    ASSERT_FALSE(before.isNull());
    // Each edit changes what Generate would write in a way that shows.
    const std::vector<Edit> edits = {
        {"Sides 8", [this] { TypeInto(1001, "8"); }},
        {"base Etoile", [this] { ASSERT_TRUE(ChooseByKeys(List(1000), "Etoile")); }},
        {"Parameter 0.5", [this] { TypeInto(1003, "0.5"); }},
        {"slope Sinus-Mongole", [this] { ASSERT_TRUE(ChooseByKeys(List(1005), "Sinus-Mongole")); }},
        {"Twist 40", [this] { TypeInto(1006, "40"); }},
        {"window Chapeau", [this] { ASSERT_TRUE(ChooseByKeys(List(1008), "Chapeau")); }},
        {"Height 0.2", [this] { TypeInto(1010, "0.2"); }},
        {"Per Side 2", [this] { TypeInto(1012, "2"); }},
        {"Inverse", [this] { Click(Check(1009)); }},
        {"Main Meridian 2", [this] { TypeInto(1019, "2"); }},
        {"Secondary Meridian 1", [this] { TypeInto(1021, "1"); }},
        {"Main Parallel 6", [this] { TypeInto(1023, "6"); }},
        {"Secondary Parallel spin up", [this] { ClickSpin(1026, +1); }},
        {"Main diagonals", [this] { Click(Check(1027)); }},
        {"Secondary diagonals", [this] { Click(Check(1028)); }},
        {"Smooth", [this] { Click(Check(1014)); }},
        {"Wire off", [this] { Click(Check(1033)); }},
        {"Meridian 30", [this] { TypeInto(1015, "30"); }},
        {"Parallel 12", [this] { TypeInto(1017, "12"); }},
        {"Face off brings Wire back", [this] { Click(Check(1032)); }},
    };
    for (const Edit& edit : edits) {
        QSignalSpy shown(Pane(), &PreviewPane::shapeShown);
        edit.act();
        const QImage after = Settled();
        EXPECT_EQ(shown.count(), 1) << edit.what;
        EXPECT_NE(after, before) << edit.what;
        before = after;
    }
    // The last edit is drawn as the window settled it: Face cleared put
    // Wire back on, so the pane shows the wire frame alone.
    EXPECT_EQ(Check(1033)->isChecked(), true);
    EXPECT_EQ(Check(1032)->isChecked(), false);
    EXPECT_FALSE(Pane()->View()->Mesh().lines.empty());
    EXPECT_TRUE(Pane()->View()->Mesh().triangles.empty());
    EXPECT_TRUE(m_prompts.shown.empty()) << m_prompts.Texts().join(" / ").toStdString();
}

TEST_F(WindowPreview, StaysAsItIsWhenNothingChanged) {
    const QImage start = Settled();
    QSignalSpy shown(Pane(), &PreviewPane::shapeShown);
    TypeInto(1006, "0.0");    // the same twist, written otherwise
    TypeInto(1010, " 0.5 ");  // blanks around the same height
    TypeInto(1031, "Kiosk");  // the name is not drawn
    Drag(Pane()->View(), QPoint(100, 100), QPoint(101, 100));
    QTest::mouseDClick(Pane()->View(), Qt::LeftButton, Qt::NoModifier, QPoint(100, 100));
    EXPECT_EQ(Settled(), start);
    EXPECT_EQ(shown.count(), 0);

    // A change and its undoing come back to the same picture.
    Click(Check(1014));
    EXPECT_NE(Settled(), start);
    Click(Check(1014));
    EXPECT_EQ(Settled(), start);
}

TEST_F(WindowPreview, UpdatesWaitForThePauseInTyping) {
    const QImage start = Settled();
    QSignalSpy shown(Pane(), &PreviewPane::shapeShown);
    TypeInto(1006, "45");
    // Typing returned before the preview was drawn, and "4" was never drawn.
    EXPECT_TRUE(Pane()->UpdatePending());
    EXPECT_EQ(Pane()->Image(), start);
    const QImage typed = Settled();
    EXPECT_EQ(shown.count(), 1);
    EXPECT_NE(typed, start);
}

TEST_F(WindowPreview, ReadsTheFieldsQuietly) {
    TypeInto(1006, "30");
    const QImage twisted = Settled();
    const CDomeShape record = Shape();

    // Letters, a half-typed exponent, an empty field and a height out of
    // range: no box, the focus stays where the user types, the preview
    // keeps the last good values.
    const std::pair<int, const char*> typed[] = {{1006, "abc"}, {1003, "1e"}, {1010, "7"}, {1012, ""}};
    for (const auto& [id, text] : typed) {
        if (*text == '\0')
            Empty(id);
        else
            TypeInto(id, text);
        EXPECT_EQ(QApplication::focusWidget(), Field(id)) << id;
        EXPECT_EQ(Text(id), text) << id;
        EXPECT_EQ(Settled(), twisted) << id << " " << text;
    }
    EXPECT_TRUE(m_prompts.shown.empty()) << m_prompts.Texts().join(" / ").toStdString();

    // Neither the members nor the record took the preview's values.
    EXPECT_EQ(Dialog().m_Fields.m_Twist, 0.0);
    EXPECT_EQ(Dialog().m_Fields.m_Height, 0.5);
    EXPECT_EQ(Shape().m_Twist, record.m_Twist);
    EXPECT_EQ(Shape().m_Twist, 0.0);

    const CDomeShape preview = Dialog().PreviewShape();
    EXPECT_EQ(preview.m_Twist, 30.0);
    EXPECT_EQ(preview.m_Parameter, 1.0);
    EXPECT_EQ(preview.m_Height, 0.5);
    EXPECT_EQ(preview.m_PerSide, 1.0);

    // A good value again is drawn at once.
    TypeInto(1006, "0");
    EXPECT_NE(Settled(), twisted);
    EXPECT_EQ(Dialog().PreviewShape().m_Twist, 0.0);
}

TEST_F(WindowPreview, ShowsWhatGenerateWrites) {
    TypeInto(1019, "6");
    TypeInto(1006, "12.5");
    Click(Check(1027));
    ASSERT_TRUE(ChooseByKeys(List(1008), "Moscou"));
    Settled();
    const CDomeShape preview = Dialog().PreviewShape();
    Click(Button(1));
    ASSERT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
    // After Generate the record holds what the preview drew.
    const CDomeShape& record = Shape();
    EXPECT_EQ(preview.m_Meridian, 30u);
    EXPECT_EQ(record.m_Meridian, preview.m_Meridian);
    EXPECT_EQ(record.m_Parallel, preview.m_Parallel);
    EXPECT_EQ(record.m_MainMeridian, preview.m_MainMeridian);
    EXPECT_EQ(record.m_Twist, preview.m_Twist);
    EXPECT_EQ(record.m_MainDiagonal, preview.m_MainDiagonal);
    EXPECT_EQ(record.m_WindowIndex, preview.m_WindowIndex);
    EXPECT_EQ(record.m_pWindow, preview.m_pWindow);
}

TEST_F(WindowPreview, FollowsALoadedDome) {
    const QImage start = Settled();
    TypeInto(1006, "30");
    ASSERT_TRUE(ChooseByKeys(List(1000), "Etoile"));
    const QImage saved = Settled();
    m_prompts.answers.push_back(FolderPath("Star.DOM"));
    Click(Button(1035));
    ASSERT_TRUE(QFileInfo::exists(FolderPath("Star.DOM")));

    m_dialog.reset();
    OpenWindow();
    EXPECT_EQ(Settled(), start);
    m_prompts.answers.push_back(FolderPath("Star.DOM"));
    Click(Button(1034));
    // Load refreshes the fields without raising their changes: the preview
    // follows all the same, at once.
    EXPECT_FALSE(Pane()->UpdatePending());
    EXPECT_EQ(Pane()->Image(), saved);
}

TEST_F(WindowPreview, TemplateControlsKeepTheirPlacesAndTabOrder) {
    const DialogUnits units(Dialog().font());
    const QRect pane = Pane()->geometry();
    EXPECT_EQ(pane.left(), units.ToPixelsX(kDialogWidthUnits));
    EXPECT_EQ(Dialog().width(), units.ToPixelsX(kWindowWidthUnits));
    EXPECT_GE(pane.width(), units.ToPixelsX(200));
    EXPECT_LE(pane.bottom(), Dialog().DialogArea()->height() - 1);

    QLineEdit* lastField = nullptr;
    QRect lastFieldRect;
    const auto rows = MainDialogTemplate();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TemplateControl& entry = rows[i];
        const bool spinFollows = i + 1 < rows.size() && (rows[i + 1].kind == ControlKind::Spin ||
                                                         rows[i + 1].kind == ControlKind::WrappingSpin);
        const QString name = entry.id < 0
                                 ? QString::fromLatin1(entry.name)
                                 : QString::fromLatin1(ObjectNamePrefix(entry.kind)) + QString::number(entry.id);
        QWidget* control = Dialog().ControlsPage()->findChild<QWidget*>(name, Qt::FindDirectChildrenOnly);
        ASSERT_NE(control, nullptr) << name.toStdString();
        const QRect rect = units.ToPixels(entry.rect);
        const QRect shown = control->geometry();
        SCOPED_TRACE(name.toStdString());
        switch (entry.kind) {
            case ControlKind::Spin:
            case ControlKind::WrappingSpin:
                // Inside its field's right edge: the two together fill the
                // field's rectangle.
                ASSERT_NE(lastField, nullptr);
                EXPECT_EQ(shown.width(), rect.width());
                EXPECT_EQ(lastField->geometry().united(shown), lastFieldRect);
                break;
            case ControlKind::List:  // closed, as tall as the font makes it
                EXPECT_EQ(shown.topLeft(), rect.topLeft());
                EXPECT_EQ(shown.width(), rect.width());
                EXPECT_LE(shown.height(), rect.height());
                break;
            case ControlKind::Label:  // may run on to its text's width
                EXPECT_EQ(shown.topLeft(), rect.topLeft());
                EXPECT_EQ(shown.height(), rect.height());
                EXPECT_GE(shown.width(), rect.width());
                break;
            case ControlKind::Field:
                if (spinFollows) {  // the spin takes its width out of it
                    EXPECT_EQ(shown.topLeft(), rect.topLeft());
                    EXPECT_EQ(shown.height(), rect.height());
                } else {
                    EXPECT_EQ(shown, rect);
                }
                break;
            default: EXPECT_EQ(shown, rect);
        }
        if (entry.kind == ControlKind::Field) {
            lastField = static_cast<QLineEdit*>(control);
            lastFieldRect = rect;
        }
        // Every control lies left of the pane, none under it.
        EXPECT_FALSE(shown.intersects(pane));
        EXPECT_LT(shown.right(), pane.left());
        EXPECT_TRUE(control->isVisible());
    }

    // Tab walks the template's order and never enters the pane.
    const QStringList order = {"list1000",  "field1001", "field1003", "list1005",   "field1006",
                               "list1008",  "check1009", "field1010", "field1012",  "check1014",
                               "field1015", "field1017", "field1019", "field1021",  "field1023",
                               "field1025", "check1027", "check1028", "button1",    "button2",
                               "field1031", "check1032", "check1033", "button1034", "button1035"};
    QApplication::setActiveWindow(&Dialog());
    List(1000)->setFocus();
    QStringList visited;
    for (int i = 0; i < 2 * order.size(); ++i) {
        visited << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(visited, order + order);
    // The pane's buttons take the focus from the keyboard only (F6), the
    // rest of it not at all; its Cancel is on the Tab path only while
    // POV-Ray works, when it shows.
    for (QWidget* child : Pane()->findChildren<QWidget*>()) {
        if (child == Pane()->CancelButton()) {
            EXPECT_FALSE(child->isVisible());
        }
        EXPECT_EQ(child->focusPolicy(), qobject_cast<QAbstractButton*>(child) ? Qt::TabFocus : Qt::NoFocus)
            << child->metaObject()->className();
    }
}

TEST_F(WindowPreview, UsingThePaneLeavesTheFocusInTheField) {
    QApplication::setActiveWindow(&Dialog());
    TypeInto(1006, "20");
    Settled();
    Drag(Pane()->View(), QPoint(60, 60), QPoint(120, 80));
    QTest::mouseDClick(Pane()->View(), Qt::LeftButton, Qt::NoModifier, QPoint(60, 60));
    QPushButton* povray = Pane()->findChild<QPushButton*>("povrayButton");
    ASSERT_NE(povray, nullptr);
    Click(povray);  // the chooser is dismissed
    ASSERT_EQ(m_prompts.asked.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), Field(1006));
    // Enter there still runs Generate, and Tab goes on to the next field.
    QTest::keyClick(Field(1006), Qt::Key_Return);
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Dome Created"});
    QTest::keyClick(Field(1006), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), List(1008));
}

TEST_F(WindowPreview, DefaultHemisphereStandsUprightAndRound) {
    Click(Check(1033));  // Wire off: the bare surface's outline
    ASSERT_TRUE(Check(1032)->isChecked());
    const QImage image = Settled();
    const std::vector<RowSpan> rows = PaintedRows(image);
    int top = -1;
    int bottom = -1;
    int widest = -1;
    for (int y = 0; y < image.height(); ++y) {
        const RowSpan& row = rows[static_cast<std::size_t>(y)];
        if (!row.Painted()) continue;
        if (top < 0) top = y;
        bottom = y;
        if (widest < 0 || row.Width() > rows[static_cast<std::size_t>(widest)].Width()) widest = y;
        // Symmetric about the vertical axis of the drawing.
        EXPECT_NEAR(row.Middle(), (image.width() - 1) * 0.5, 3.0) << "row " << y;
    }
    ASSERT_GE(top, 0) << "nothing drawn";
    const int height = bottom - top + 1;
    const int width = rows[static_cast<std::size_t>(widest)].Width();
    // Upright: a narrow top, the widest row in the lower half, wider than
    // high, and all of it inside the pane.
    EXPECT_GT(height, image.height() / 4);
    EXPECT_LT(rows[static_cast<std::size_t>(top + height / 20)].Width(), width * 0.45);
    EXPECT_GT(widest - top, height / 2);
    EXPECT_GT(width, height);
    EXPECT_LT(width, 2 * height);
    EXPECT_GT(top, 2);
    EXPECT_LT(bottom, image.height() - 3);

    // From straight above, the outline is a circle about the centre.
    Drag(Pane()->View(), QPoint(100, 20), QPoint(100, 20 + 10 * image.height()));
    const QImage above = Pane()->Image();
    const std::vector<RowSpan> seen = PaintedRows(above);
    int first = -1;
    int last = -1;
    for (int y = 0; y < above.height(); ++y) {
        if (!seen[static_cast<std::size_t>(y)].Painted()) continue;
        if (first < 0) first = y;
        last = y;
    }
    ASSERT_GE(first, 0);
    const double centre = (first + last) * 0.5;
    const double radius = (last - first + 1) * 0.5;
    for (int y = first; y <= last; ++y) {
        const RowSpan& row = seen[static_cast<std::size_t>(y)];
        EXPECT_NEAR(std::hypot(row.Width() * 0.5, y + 0.5 - centre), radius, 2.5) << "row " << y;
        EXPECT_NEAR(row.Middle(), (above.width() - 1) * 0.5, 2.0) << "row " << y;
    }
}

}  // namespace
