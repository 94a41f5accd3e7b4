// Editing: the counts that follow each other, Face and Wire, the spin
// buttons, and what a field that fails its check does.
#include "tests/params/number_forms.h"
#include "tests/ui/window_fixture.h"

using namespace cupolith;

namespace {

using Interlocks = WindowTest;

// One typed count and the text its total must then show. The numbers field and total are control
// ids.
struct CountCase {
    const char* what;
    int field;
    const char* typed;
    int total;
    const char* shown;
};

// A total is main * (secondary + 1). From the opening counts 4 and 4, typing 6 gives 6 * 5 = 30,
// and a secondary of 65000 gives 4 * 65001 = 260004. A secondary of 0 leaves the main count
// itself.
TEST_F(Interlocks, FactorsKeepTheTotalsAsProducts) {
    const CountCase cases[] = {
        {"main meridian with secondary 4", 1019, "6", 1015, "30"},    {"secondary meridian 0", 1021, "0", 1015, "4"},
        {"secondary parallel 0 with main 20", 1025, "0", 1017, "20"}, {"main parallel", 1023, "7", 1017, "14"},
        {"largest factors", 1021, "65000", 1015, "260004"},
    };
    for (const auto& c : cases) {
        // A new window for each case, so that the other factor has its opening value.
        OpenWindow();
        TypeInto(c.field, c.typed);
        EXPECT_EQ(Text(c.total), c.shown) << c.what;
        const CDomeShape& shape = Shape();
        EXPECT_EQ(shape.m_Meridian, shape.m_MainMeridian * (shape.m_SecondaryMeridian + 1)) << c.what;
        EXPECT_EQ(shape.m_Parallel, shape.m_MainParallel * (shape.m_SecondaryParallel + 1)) << c.what;
        // Holds for 260004 too, although a total above 65000 is out of range: the reading comes
        // before the new product is shown, so it is the next reading that meets it.
        EXPECT_TRUE(m_prompts.shown.empty()) << c.what;
    }
}

TEST_F(Interlocks, LargestTotalFitsThirtyTwoBits) {
    TypeInto(1021, "65000");
    EXPECT_TRUE(m_prompts.shown.empty());
    // From now on the total is out of its own range, which every reading
    // reports; Main Meridian comes before it in the reading, so it is taken.
    TypeInto(1019, "65000");
    EXPECT_EQ(Text(1015), "4225065000");
    // This is 65000 * 65001, beyond a signed 32-bit integer but below the unsigned limit of
    // 4294967295, so the product must be formed unsigned or wider.
    EXPECT_EQ(Shape().m_Meridian, 4225065000u);
    EXPECT_EQ(Shape().m_MainMeridian, 65000u);
    ASSERT_FALSE(m_prompts.shown.empty());
    EXPECT_EQ(m_prompts.shown.back().text, "Please enter an integer between 1 and 65000.");
    // Cleared so that the next check sees the message from Generate alone.
    m_prompts.shown.clear();
    Click(Button(1));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Please enter an integer between 1 and 65000."});
    // The focus goes to the total even though it is read-only while Wire is checked, because it is
    // the field that failed.
    EXPECT_EQ(Dialog().focusWidget(), Field(1015));
    EXPECT_FALSE(QFileInfo::exists(FolderPath("Dome.INC")));
}

// With Wire off the dependency turns round: the totals are typed, and each main count copies its
// total while the secondary count becomes 0. The product rule still holds, since 21 * (0 + 1) =
// 21.
TEST_F(Interlocks, ClearingWireMakesTheTotalsEditable) {
    Click(Check(1033));
    EXPECT_FALSE(Check(1033)->isChecked());
    EXPECT_TRUE(Check(1032)->isChecked());
    EXPECT_EQ(Shape().m_Wire, 0);
    for (int id : {1015, 1017}) EXPECT_FALSE(Field(id)->isReadOnly()) << id;
    for (int id : {1019, 1021, 1023, 1025}) EXPECT_TRUE(Field(id)->isReadOnly()) << id;

    // The factors' spin buttons refuse, the totals' step.
    for (int id : {1020, 1022, 1024, 1026}) {
        // A spin button's id is one above that of the field it steps.
        const QString before = Text(id - 1);
        ClickSpin(id, 1);
        EXPECT_EQ(Text(id - 1), before) << id;
    }
    // The step starts from the opening total of 20.
    ClickSpin(1016, 1);
    EXPECT_EQ(Text(1015), "21");
    EXPECT_EQ(Text(1019), "21");
    EXPECT_EQ(Text(1021), "0");

    TypeInto(1015, "12");
    EXPECT_EQ(Text(1019), "12");
    EXPECT_EQ(Text(1021), "0");
    EXPECT_EQ(Shape().m_MainMeridian, 12u);
    EXPECT_EQ(Shape().m_SecondaryMeridian, 0u);
    EXPECT_EQ(Shape().m_Meridian, 12u);

    // Clearing Face next checks Wire again and brings the first states back.
    Click(Check(1032));
    // Face and Wire are never both clear here: clearing one while the other is off checks the
    // other.
    EXPECT_TRUE(Check(1033)->isChecked());
    EXPECT_FALSE(Check(1032)->isChecked());
    EXPECT_EQ(Shape().m_Wire, 1);
    EXPECT_EQ(Shape().m_Face, 0);
    for (int id : {1015, 1017}) EXPECT_TRUE(Field(id)->isReadOnly()) << id;
    for (int id : {1019, 1021, 1023, 1025}) EXPECT_FALSE(Field(id)->isReadOnly()) << id;
    // The read-only states come back but the old factors do not. The counts stay 12 and 0, so the
    // total's spin refuses again, and a step of the main count gives 13 * (0 + 1) = 13.
    ClickSpin(1016, 1);
    EXPECT_EQ(Text(1015), "12");
    ClickSpin(1020, 1);
    EXPECT_EQ(Text(1019), "13");
    EXPECT_EQ(Text(1015), "13");
}

// The mirror of the last step in ClearingWireMakesTheTotalsEditable: whichever box is cleared
// second, the other one comes back, in the record as well.
TEST_F(Interlocks, ClearingWireWhileFaceIsClearChecksFace) {
    Click(Check(1032));
    EXPECT_FALSE(Check(1032)->isChecked());
    Click(Check(1033));
    EXPECT_TRUE(Check(1032)->isChecked());
    EXPECT_FALSE(Check(1033)->isChecked());
    EXPECT_EQ(Shape().m_Face, 1);
    EXPECT_EQ(Shape().m_Wire, 0);
}

// The start text is typed first, then one click is made; direction is 1 for up and -1 for down.
struct SpinCase {
    const char* what;
    int spin;
    const char* start;
    int direction;
    const char* shown;
};

// Sides runs in a ring from 3 to 150, while the counts stop at their ends. The spin's upper end of
// 250 is far below the 65000 that can be typed, so 300 is first brought to 250 and the step down
// then gives 249.
TEST_F(Interlocks, SpinButtonsStepWrapAndStop) {
    const SpinCase cases[] = {
        {"sides up wraps", 1002, "150", 1, "3"},
        {"sides down wraps", 1002, "3", -1, "150"},
        {"sides steps", 1002, "5", 1, "6"},
        {"count stops at 250", 1020, "250", 1, "250"},
        {"count stops at 1", 1020, "1", -1, "1"},
        {"secondary stops at 0", 1022, "0", -1, "0"},
        {"a typed count above the spin's range steps back into it", 1024, "300", -1, "249"},
        {"a step starts from the field", 1026, "17", 1, "18"},
    };
    for (const auto& c : cases) {
        // Every case types its own start, so one window serves them all and their order does not
        // matter.
        TypeInto(c.spin - 1, c.start);
        ClickSpin(c.spin, c.direction);
        EXPECT_EQ(Text(c.spin - 1), c.shown) << c.what;
    }
    EXPECT_TRUE(m_prompts.shown.empty());
}

// Two steps down after one up take Sides below its opening 5, so a key that merely undid the last
// change would not pass.
TEST_F(Interlocks, ArrowKeysInAFieldStepItsSpin) {
    QLineEdit* sides = Field(1001);
    sides->setFocus();
    QTest::keyClick(sides, Qt::Key_Up);
    EXPECT_EQ(Text(1001), "6");
    QTest::keyClick(sides, Qt::Key_Down);
    QTest::keyClick(sides, Qt::Key_Down);
    EXPECT_EQ(Text(1001), "4");

    // A step is a change of the field: the total follows.
    QLineEdit* secondary = Field(1021);
    secondary->setFocus();
    QTest::keyClick(secondary, Qt::Key_Up);
    EXPECT_EQ(Text(1021), "5");
    // 4 * (5 + 1) = 24.
    EXPECT_EQ(Text(1015), "24");

    // The totals' spins refuse while Wire is checked, arrow keys included.
    Field(1015)->setFocus();
    QTest::keyClick(Field(1015), Qt::Key_Up);
    EXPECT_EQ(Text(1015), "24");
}

TEST_F(Interlocks, SidesTakesAnyTypedNumberUntilTheNextReading) {
    // One above the upper bound. Unlike the counts, which are read at every change, Sides is not
    // checked until Generate reads the window.
    TypeInto(1001, "151");
    EXPECT_TRUE(m_prompts.shown.empty());
    Click(Button(1));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Please enter an integer between 3 and 150."});
    EXPECT_EQ(Dialog().focusWidget(), Field(1001));
    // The failing text is left selected, so that the next key typed replaces it.
    EXPECT_EQ(Field(1001)->selectedText(), "151");
}

// A zero parses but is out of range, so it is reported and still stays in the field. The total
// follows it: 0 * (4 + 1) = 0.
TEST_F(Interlocks, ACountOutOfRangeIsReportedOnTheField) {
    TypeInto(1019, "0");
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Please enter an integer between 1 and 65000."});
    EXPECT_EQ(Dialog().focusWidget(), Field(1019));
    EXPECT_EQ(Field(1019)->selectedText(), "0");
    EXPECT_EQ(Text(1019), "0");
    EXPECT_EQ(Text(1015), "0");

    // Generate then reports the same and writes nothing.
    m_prompts.shown.clear();
    Click(Button(1));
    // The total of 0 is out of range as well, but the reading stops at Main Meridian, which comes
    // first, and so gives a single message.
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Please enter an integer between 1 and 65000."});
    EXPECT_FALSE(QFileInfo::exists(FolderPath("Dome.INC")));
    EXPECT_EQ(Dialog().focusWidget(), Field(1019));
}

// Text that is no number leaves nothing to keep, so the last good value is written back. That
// differs from an out-of-range number, which stays as typed. The total is still 20 * (1 + 1) = 40.
TEST_F(Interlocks, AnEmptiedCountShowsItsPreviousValueAgain) {
    Empty(1023);
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Please enter an integer."});
    EXPECT_EQ(Text(1023), "20");
    EXPECT_EQ(Text(1017), "40");
    // Letters do the same.
    m_prompts.shown.clear();
    TypeInto(1025, "x");
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Please enter an integer."});
    EXPECT_EQ(Text(1025), "1");
}

// One text that must fail, with the single message expected for it.
struct ReadingCase {
    const char* what;
    int field;
    const char* typed;
    const char* message;
};

// Two kinds of failure are told apart: text that does not parse, and a number outside its range.
// For Sides, -4 is of the first kind because a minus sign is not accepted, while 2 parses and
// fails the range.
TEST_F(Interlocks, ReadingStopsAtTheFirstFieldThatFails) {
    const ReadingCase cases[] = {
        {"height above", 1010, "5.5", "Please enter a number between -5 and 5."},
        {"height below", 1010, "-5.01", "Please enter a number between -5 and 5."},
        {"per side", 1012, "1000.5", "Please enter a number between 0 and 1000."},
        {"parameter letters", 1003, "one", "Please enter a number."},
        {"twist comma", 1006, "1,5", "Please enter a number."},
        {"sides sign", 1001, "-4", "Please enter an integer."},
        {"sides below", 1001, "2", "Please enter an integer between 3 and 150."},
    };
    for (const auto& c : cases) {
        OpenWindow();
        // The prompts outlive the window, so those of the previous case have to go before the
        // count is checked.
        m_prompts.shown.clear();
        TypeInto(c.field, c.typed);
        Click(Button(1));
        EXPECT_EQ(m_prompts.Texts(), QStringList{c.message}) << c.what;
        EXPECT_EQ(Dialog().focusWidget(), Field(c.field)) << c.what;
        // After a failed Generate the field keeps the user's text as it was typed, selected for
        // correction.
        EXPECT_EQ(Field(c.field)->selectedText(), c.typed) << c.what;
        EXPECT_FALSE(QFileInfo::exists(FolderPath("Dome.INC"))) << c.what;
    }
}

TEST_F(Interlocks, MembersBeforeTheFailureAreReadAndThoseAfterAreNot) {
    // The reading order puts Height before Per Side and Sides after it.
    TypeInto(1010, " 2.5 ");
    // Per Side is the field that fails, and the 7 typed into Sides is valid. If it is missing from
    // the members, that is because the reading stopped before it.
    TypeInto(1012, "-1");
    TypeInto(1001, "7");
    Click(Button(1));
    EXPECT_EQ(Dialog().m_Fields.m_Height, 2.5);
    EXPECT_EQ(Dialog().m_Fields.m_PerSide, -1.0);  // parsed, out of range: kept as typed
    EXPECT_EQ(Dialog().m_Fields.m_Sides, 5u);
    TypeInto(1012, "abc");
    Click(Button(1));
    EXPECT_EQ(Dialog().m_Fields.m_PerSide, -1.0);  // did not parse: the old value stays
}

// UpdateData(false) carries the members to the fields. Had the count handler run on the new text,
// the total would show 9 * (4 + 1) = 45 instead of 20 and the record would hold 9.
TEST_F(Interlocks, RefreshingRaisesNoChangeHandler) {
    Dialog().m_Fields.m_MainMeridian = 9;
    Dialog().m_Fields.m_Parameter = 1e-20;
    Dialog().UpdateData(false);
    EXPECT_EQ(Text(1019), "9");
    EXPECT_EQ(Text(1003), "1e-20");
    EXPECT_EQ(Text(1015), "20");
    EXPECT_EQ(Shape().m_MainMeridian, 4u);
    EXPECT_TRUE(m_prompts.shown.empty());
}

TEST_F(Interlocks, ARefreshRewritesOnlyTheFieldsWhoseTextChanges) {
    TypeInto(1010, "0.50");
    TypeInto(1019, "45");
    // Between the two digits, because QLineEdit puts the cursor at the end when its text is set. A
    // needless rewrite of the same text would show as position 2.
    Field(1019)->setCursorPosition(1);
    // A count handler reads and refreshes every field: Height shows its
    // number anew, while Main Meridian, unchanged, keeps its cursor.
    TypeInto(1023, "3");
    EXPECT_EQ(Text(1010), "0.5");
    EXPECT_EQ(Text(1019), "45");
    EXPECT_EQ(Field(1019)->cursorPosition(), 1);
    // Shows that the handler did run: 3 * (1 + 1) = 6.
    EXPECT_EQ(Text(1017), "6");
}

}  // namespace

namespace {

// The window reads numbers as the command line does (tests/cli has the
// same table): signs, blanks around, a point whatever the locale.
TEST_F(Interlocks, FieldsTakeTheFormsTheCommandLineTakes) {
    // A form without a value is one the reading must refuse. The text is set directly and read at
    // once by UpdateData(true), so Generate plays no part.
    for (const NumberForm& form : kHeightForms) {
        m_prompts.shown.clear();
        Field(1010)->setText(QString::fromLatin1(form.text));
        const bool read = Dialog().UpdateData(true);
        EXPECT_EQ(read, form.value.has_value()) << '"' << form.text << '"';
        if (form.value) {
            EXPECT_EQ(Dialog().m_Fields.m_Height, *form.value) << '"' << form.text << '"';
        }
        // A message must appear exactly when the reading fails.
        EXPECT_EQ(m_prompts.shown.empty(), read) << '"' << form.text << '"';
        // Height is read before Sides, so a bad form left here would stop every reading in the
        // loop below before it reached Sides.
        Field(1010)->setText(QStringLiteral("0.5"));
    }
    for (const CountForm& form : kSidesForms) {
        Field(1001)->setText(QString::fromLatin1(form.text));
        const bool read = Dialog().UpdateData(true);
        EXPECT_EQ(read, form.value.has_value()) << '"' << form.text << '"';
        if (form.value) {
            EXPECT_EQ(Dialog().m_Fields.m_Sides, *form.value) << '"' << form.text << '"';
        }
        Field(1001)->setText(QStringLiteral("5"));
    }
}

}  // namespace
