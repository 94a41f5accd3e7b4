// The window as it opens: its values, lists, read-only states, tab order
// and proportions, and the ways it closes.
#include <QCloseEvent>
#include <QCollator>
#include <QGroupBox>
#include <QImage>
#include <QMenuBar>

#include "geometry/base_outlines.h"
#include "geometry/slope_profiles.h"
#include "geometry/window_profiles.h"
#include "tests/ui/window_fixture.h"
#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/face_format_choice.h"

using namespace cupolith;

namespace {

using MainWindow = WindowTest;

// The values are compared as text, as the user sees them. The two totals follow from the factors:
// 1015 shows 4 x (4 + 1) = 20 and 1017 shows 20 x (1 + 1) = 40.
TEST_F(MainWindow, OpensWithTheDefaultDome) {
    EXPECT_EQ(Dialog().windowTitle(), "Cupolith");
    EXPECT_EQ(List(1000)->currentText(), "Cercle");
    EXPECT_EQ(List(1005)->currentText(), "Sinus-Cosinus");
    EXPECT_EQ(List(1008)->currentText(), "Sans");
    const std::pair<int, const char*> fields[] = {
        {1001, "5"},  {1003, "1"}, {1006, "0"}, {1010, "0.5"}, {1012, "1"}, {1015, "20"},
        {1017, "40"}, {1019, "4"}, {1021, "4"}, {1023, "20"},  {1025, "1"}, {1031, ""},
    };
    for (const auto& [id, text] : fields) EXPECT_EQ(Text(id), text) << id;
    for (int id : {1032, 1033}) EXPECT_TRUE(Check(id)->isChecked()) << id;
    for (int id : {1009, 1014, 1027, 1028}) EXPECT_FALSE(Check(id)->isChecked()) << id;
    // The totals are worked out from the wire factors while Wire (1033) is ticked, so they cannot
    // be typed here.
    for (int id : {1015, 1017}) EXPECT_TRUE(Field(id)->isReadOnly()) << id;
    for (int id : {1001, 1003, 1006, 1010, 1012, 1019, 1021, 1023, 1025, 1031})
        EXPECT_FALSE(Field(id)->isReadOnly()) << id;
    // The dialog's own focusWidget() remembers which child has the focus even while the window is
    // not active, so no activation is needed, unlike in the Tab test.
    EXPECT_EQ(Dialog().focusWidget(), List(1000));
}

TEST_F(MainWindow, RecordStartsAsTheWindowShowsIt) {
    const CDomeShape& shape = Shape();
    EXPECT_EQ(shape.m_Meridian, 20u);
    EXPECT_EQ(shape.m_Parallel, 40u);
    EXPECT_EQ(shape.m_BaseIndex, 4);
    EXPECT_EQ(shape.m_SlopeIndex, 0);
    EXPECT_EQ(shape.m_WindowIndex, 6);
    // The record keeps both the catalogue index and the functions chosen by it, and the two must
    // agree from the start. Without the pointers set here, a dome generated before any list was
    // touched would not match the lists.
    EXPECT_EQ(shape.m_pBaseX, kBaseOutlines[4].x);
    EXPECT_EQ(shape.m_pSlopeHeight, kSlopeProfiles[0].height);
    EXPECT_EQ(shape.m_pWindow, kWindowProfiles[6].function);
    EXPECT_EQ(shape.m_MeridianEnd, 360.0);
    EXPECT_EQ(shape.m_ParallelEnd, 1.0);
    EXPECT_EQ(shape.m_Wire, 1);
    EXPECT_EQ(shape.m_Face, 1);
    EXPECT_EQ(shape.m_MainDiagonal, 0.0);
}

// The lists are sorted by label, so an entry's place is not its catalogue index: Cercle stands
// second but has index 4. The index travels as item data, and the record is filled from that.
TEST_F(MainWindow, ListsAreInLabelOrderAndCarryCatalogueIndices) {
    QComboBox* base = List(1000);
    const QStringList expected = {"Basile",   "Cercle",    "Crochet",      "Croix de Malte", "EpiCycloide",
                                  "Etoile",   "Fleche",    "HypoCycloide", "Lotus",          "Malte",
                                  "Napperon", "Pan Coupe", "Saint Andre",  "Templier"};
    QStringList shown;
    for (int i = 0; i < base->count(); ++i) {
        shown << base->itemText(i);
        // Looks the label up again through the index, which fails if sorting parted a text from
        // its data.
        EXPECT_EQ(QString::fromUtf8(kBaseOutlines[base->itemData(i).toInt()].label), base->itemText(i));
    }
    EXPECT_EQ(shown, expected);

    // Compares as French does, where an accented letter sorts beside its plain form; by bare code
    // points it would come after z.
    QCollator french{QLocale(QLocale::French, QLocale::France)};
    for (QComboBox* list : {List(1005), List(1008)}) {
        // With fewer than two entries the loop below would compare nothing and pass.
        ASSERT_GT(list->count(), 1);
        for (int i = 1; i < list->count(); ++i)
            EXPECT_LT(french.compare(list->itemText(i - 1), list->itemText(i)), 0) << list->itemText(i).toStdString();
    }
    EXPECT_EQ(List(1005)->count(), 20);
    EXPECT_EQ(List(1008)->count(), 14);
    // The accented labels come through whole.
    EXPECT_GE(List(1005)->findText(QStringLiteral("Parabole-Sinus carr\u00e9")), 0);
}

TEST_F(MainWindow, SelectByItemDataFindsTheEntryWhereverItStands) {
    QComboBox* base = List(1000);
    // Index 13 is Basile, which stands first in the list, so a selection by place would end on
    // another entry.
    CGeneratorDlg::SelectByItemData(base, 13);
    EXPECT_EQ(base->currentText(), "Basile");
    // No selection-change handler ran: the record still has Cercle.
    EXPECT_EQ(Shape().m_BaseIndex, 4);
    // The 14 base entries have the indices 0 to 13, so 14 matches none, and the selection stays on
    // Basile.
    CGeneratorDlg::SelectByItemData(base, 14);
    EXPECT_EQ(base->currentText(), "Basile");
    CGeneratorDlg::SelectByItemData(base, 4);
    EXPECT_EQ(base->currentText(), "Cercle");
}

// A key press goes through the change handler, unlike SelectByItemData, so index and functions
// reach the record before Generate is pressed.
TEST_F(MainWindow, ChoosingAnEntrySelectsItsFunctionsAtOnce) {
    QComboBox* base = List(1000);
    base->setFocus();
    QTest::keyClick(base, Qt::Key_Down);  // Cercle -> Crochet
    EXPECT_EQ(base->currentText(), "Crochet");
    // One step down in the list takes the catalogue index from 4 to 6.
    EXPECT_EQ(Shape().m_BaseIndex, 6);
    EXPECT_EQ(Shape().m_pBaseX, kBaseOutlines[6].x);

    QComboBox* window = List(1008);
    window->setFocus();
    QTest::keyClick(window, Qt::Key_Home);
    // Home selects the first entry. Its index is read from the item and not written here, so the
    // test holds whichever window profile sorts first.
    const int index = window->itemData(0).toInt();
    EXPECT_EQ(Shape().m_WindowIndex, index);
    EXPECT_EQ(Shape().m_pWindow, kWindowProfiles[static_cast<std::size_t>(index)].function);
}

// The order names 25 controls and then the first again, to show that Tab wraps round. Spin buttons
// are not among them.
TEST_F(MainWindow, TabVisitsTheControlsInTheirOrder) {
    const QStringList order = {"list1000",   "field1001", "field1003", "list1005",  "field1006", "list1008",
                               "check1009",  "field1010", "field1012", "check1014", "field1015", "field1017",
                               "field1019",  "field1021", "field1023", "field1025", "check1027", "check1028",
                               "button1",    "button2",   "field1031", "check1032", "check1033", "button1034",
                               "button1035", "list1000"};
    // The application has a focus widget only while one of its windows is active; without this the
    // calls below could get null.
    QApplication::setActiveWindow(&Dialog());
    List(1000)->setFocus();
    QStringList visited = {QApplication::focusWidget()->objectName()};
    for (int i = 1; i < order.size(); ++i) {
        // Each key goes to whatever has the focus now, so one wrong step shows in every later
        // entry of `visited`.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        visited << QApplication::focusWidget()->objectName();
    }
    EXPECT_EQ(visited, order);
    // Steps back over the wrap, from the first control to the last.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), "button1035");
}

TEST_F(MainWindow, LaidOutInDialogUnitsOfItsFont) {
    const DialogUnits units(Dialog().font());
    // The template's 264 units and the preview pane right of them, under
    // the menu bar.
    QWidget* area = Dialog().DialogArea();
    EXPECT_EQ(area->size(), units.ToPixels(kWindowWidthUnits, kWindowHeightUnits));
    const int top = area->mapTo(&Dialog(), QPoint(0, 0)).y();
    // QRect::bottom() is the last row inside the rectangle, so the dialog area starts one pixel
    // below it.
    EXPECT_EQ(top, Dialog().MenuBar()->geometry().bottom() + 1);
    EXPECT_EQ(Dialog().size(), area->size() + QSize(0, top));
    // It opens at its least size and grows from there, maximised too.
    EXPECT_EQ(Dialog().minimumSize(), Dialog().size());
    // QWIDGETSIZE_MAX is Qt's value for no upper limit.
    EXPECT_EQ(Dialog().maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_FALSE(Dialog().windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(Dialog().windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_EQ(Field(1031)->geometry(), units.ToPixels(DialogRect{30, 183, 87, 14}));

    // The spin button takes its width out of its field's right edge.
    const QRect field = Field(1019)->geometry();
    const QRect spin = Spin(1020)->geometry();
    // QRect::right() is the last column inside, so + 1 means that the two touch without gap or
    // overlap.
    EXPECT_EQ(spin.left(), field.right() + 1);
    // Field and spin button together end where the template's rectangle for the field ends, at 205
    // + 44 units.
    EXPECT_EQ(spin.right(), units.ToPixels(DialogRect{205, 17, 44, 12}).right());
    EXPECT_EQ(spin.height(), field.height());

    // A larger font gives a proportionally larger window.
    const QFont normal = QApplication::font();
    QFont large = normal;
    large.setPointSizeF(large.pointSizeF() * 2);
    // The first window has to go before the font changes, so that the new one is built and
    // measured in the large font from the start.
    m_dialog.reset();
    QApplication::setFont(large);
    OpenWindow();
    // `units` still measures in the first font. The bound is one and a half times the template's
    // width, not the full double, because text metrics need not scale exactly with the point size.
    EXPECT_GT(Dialog().width(), units.ToPixelsX(264) * 3 / 2);
    EXPECT_EQ(Dialog().DialogArea()->size(),
              DialogUnits(Dialog().font()).ToPixels(kWindowWidthUnits, kWindowHeightUnits));
    // The font belongs to the whole application, so it is put back for the tests that follow.
    QApplication::setFont(normal);
}

TEST_F(MainWindow, BoxesStandRightOfTheirPaddedText) {
    // The lengths count the padding as well as the words, so trimming a label fails here.
    const std::pair<int, int> padded[] = {{1009, 20}, {1014, 25}, {1027, 28}, {1028, 24}};
    for (const auto& [id, length] : padded) {
        QCheckBox* box = Check(id);
        EXPECT_EQ(box->text().size(), length) << id;
        // Right-to-left layout is what puts the box on the right of its text.
        EXPECT_EQ(box->layoutDirection(), Qt::RightToLeft) << id;
    }
    // The whole control takes the click, text included.
    QCheckBox* inverse = Check(1009);
    // Three pixels from the left edge is the far end from the box, so this click lands on the
    // text's side.
    QTest::mouseClick(inverse, Qt::LeftButton, Qt::NoModifier, QPoint(3, inverse->height() / 2));
    EXPECT_TRUE(inverse->isChecked());
}

TEST_F(MainWindow, FaceAndWireTitleTheirGroupBoxes) {
    const std::pair<int, const char*> titles[] = {{1032, "groupFace"}, {1033, "groupWire"}};
    for (const auto& [id, group] : titles) {
        QCheckBox* box = Check(id);
        QGroupBox* frame = Find<QGroupBox>(group);
        // The box straddles the top edge of its frame.
        EXPECT_LE(box->geometry().top(), frame->geometry().top()) << id;
        EXPECT_GE(box->geometry().bottom(), frame->geometry().top()) << id;
        // The filled background hides the piece of frame line that would otherwise run through the
        // title.
        EXPECT_TRUE(box->autoFillBackground()) << id;
        // The box is above its frame, so it takes the clicks.
        EXPECT_EQ(Dialog().DialogArea()->childAt(box->geometry().center()), box) << id;
    }
}

// The focus is in a text field, so the key has to get past the field to the dialog.
TEST_F(MainWindow, EscapeEndsTheWindowWithoutAQuestion) {
    Field(1001)->setFocus();
    QTest::keyClick(Field(1001), Qt::Key_Escape);
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().result(), QDialog::Rejected);
    EXPECT_TRUE(m_prompts.shown.empty());
}

TEST_F(MainWindow, CloseButtonAndCancelEndTheWindowToo) {
    Dialog().close();
    EXPECT_FALSE(Dialog().isVisible());
    // The first half has closed its window, so the Cancel button is pressed in one opened anew.
    OpenWindow();
    Click(Button(2));
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().result(), QDialog::Rejected);
    EXPECT_TRUE(m_prompts.shown.empty());
}

// Not a check: the picture of the window for the README, kept by the run.
TEST_F(MainWindow, KeepsAScreenshot) {
    // grab() renders the widget itself, so other windows on the screen cannot get into the
    // picture.
    const QImage picture = Dialog().grab().toImage();
    ASSERT_FALSE(picture.isNull());
    EXPECT_TRUE(picture.save(QStringLiteral(CUPOLITH_TEST_OUTPUT_DIR "/window.png")));
}

}  // namespace
