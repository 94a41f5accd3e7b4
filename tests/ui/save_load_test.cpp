// Save and Load through the chooser seam: the bytes written, the round
// trip, odd files, and the folder that the next include file goes to.
#include <QFile>
#include <QMenu>

#include <cfloat>

#include "params/dome_file.h"
#include "tests/support/full_disk.h"
#include "tests/support/include_test_support.h"
#include "tests/ui/window_fixture.h"

using namespace cupolith;

namespace {

using SaveLoad = WindowTest;

// Opens with WriteOnly, which truncates, so a test may reuse one path for file after file. The
// bytes reach the disk when the local QFile is destroyed at return, before the window reads them.
// ASSERT_TRUE needs a function that returns void, and its failure ends only this helper, not the
// test that called it.
void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds the expected or input bytes with the program's own encoder: the name, a newline, then a
// block of 136 bytes. The name is passed as raw bytes, so a test can put in Windows accents that
// are not valid UTF-8. Tests built on this show agreement with the encoder; the known bytes below
// pin the format itself.
QByteArray FileOf(const CDomeShape& shape, std::string_view name) {
    return QByteArray::fromStdString(EncodeDomeFile(shape, name));
}

// Pins the file format against literal bytes instead of FileOf, so a change in the encoder shows
// here even when Save and Load still agree with each other. It also fixes what Save hands to the
// chooser.
TEST_F(SaveLoad, SavingTheDefaultsWritesTheKnownBytes) {
    const QString path = FolderPath("Default.DOM");
    m_prompts.answers.push_back(path);
    Click(Button(1035));
    ASSERT_EQ(m_prompts.asked.size(), 1u);
    const FileChoice& choice = m_prompts.asked.front();
    EXPECT_EQ(choice.kind, FileChoice::Kind::Save);
    EXPECT_EQ(choice.defaultSuffix, "DOM");
    EXPECT_EQ(choice.proposedName, "");
    EXPECT_EQ(choice.filters, (QStringList{"Dome (*.DOM)", "All Files (*.*)"}));

    const QByteArray bytes = Contents(path);
    // An empty name still takes its newline, the 0a that opens the file: 1 + 136 = 137 bytes.
    ASSERT_EQ(bytes.size(), 137);
    EXPECT_EQ(bytes.left(25).toHex(' '), "0a 04 00 00 00 00 00 00 00 06 00 00 00 05 00 00 00 00 00 00 00 00 00 f0 3f");
    EXPECT_EQ(bytes.right(12).toHex(' '), "00 00 00 00 00 00 f0 3f 28 00 00 00");
    EXPECT_TRUE(m_prompts.shown.empty());
}

// Neither chooser gets an answer, so both are dismissed and only the proposals are looked at. The
// typed name is still unsaved after the dismissed Save, which is why Load first needs a Discard.
TEST_F(SaveLoad, TheProposedNameIsTheDomeName) {
    TypeInto(1031, "Kremlin");
    Click(Button(1035));
    m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
    Click(Button(1034));
    ASSERT_EQ(m_prompts.asked.size(), 2u);
    EXPECT_EQ(m_prompts.asked[0].proposedName, "Kremlin");
    EXPECT_EQ(m_prompts.asked[1].proposedName, "Kremlin");
    EXPECT_EQ(m_prompts.asked[1].kind, FileChoice::Kind::Open);
    EXPECT_EQ(m_prompts.asked[1].defaultSuffix, "DOM");
}

// Moves the controls off their defaults, saves, loads into a new window and compares what both
// windows show. A control added to the file format should be added to the edits here and to the
// snapshot, or its loss would go unnoticed.
TEST_F(SaveLoad, ARoundTripRestoresEveryControl) {
    const QString name = QStringLiteral("D\u00f4me d'\u00e9t\u00e9");
    TypeInto(1031, name);
    TypeInto(1001, "7");
    TypeInto(1003, "0.75");
    TypeInto(1006, "12.5");
    TypeInto(1010, "-1.25");
    TypeInto(1012, "3");
    TypeInto(1019, "6");
    TypeInto(1021, "2");
    TypeInto(1023, "9");
    TypeInto(1025, "3");
    for (int id : {1009, 1014, 1027}) Click(Check(id));
    // End picks the last entry of each list through the keyboard, so the window's own handlers run
    // as they would for a user.
    for (QComboBox* list : {List(1000), List(1005), List(1008)}) {
        list->setFocus();
        QTest::keyClick(list, Qt::Key_End);
    }
    const QString path = FolderPath("Trip.DOM");
    m_prompts.answers.push_back(path);
    Click(Button(1035));
    ASSERT_TRUE(QFileInfo::exists(path));

    struct Shown {
        QStringList texts;
        QList<bool> checks;
        QStringList lists;
    };
    // Reads the controls rather than the record, so a value that loads but is never shown fails
    // the comparison. The two totals, 1015 and 1017, are among the texts although nothing is typed
    // into them.
    const auto shown = [this] {
        Shown s;
        for (int id : {1001, 1003, 1006, 1010, 1012, 1015, 1017, 1019, 1021, 1023, 1025, 1031}) s.texts << Text(id);
        for (int id : {1009, 1014, 1027, 1028, 1032, 1033}) s.checks << Check(id)->isChecked();
        for (int id : {1000, 1005, 1008}) s.lists << List(id)->currentText();
        return s;
    };
    const Shown saved = shown();
    // Positions 5 and 6 are the totals 1015 and 1017. Each is main × (secondary + 1): 6 × (2 + 1)
    // = 18 meridians and 9 × (3 + 1) = 36 parallels. Inserting an id earlier in the list above
    // shifts these indexes.
    EXPECT_EQ(saved.texts[5], "18");
    EXPECT_EQ(saved.texts[6], "36");

    // A new window starts from the defaults, so whatever matches the snapshot after Load came from
    // the file.
    OpenWindow();
    m_prompts.answers.push_back(path);
    Click(Button(1034));
    const Shown loaded = shown();
    EXPECT_EQ(loaded.texts, saved.texts);
    EXPECT_EQ(loaded.checks, saved.checks);
    EXPECT_EQ(loaded.lists, saved.lists);
    EXPECT_EQ(Shape().m_Meridian, 18u);
    EXPECT_EQ(Shape().m_Parallel, 36u);
    EXPECT_EQ(Text(1031), name);
    EXPECT_TRUE(m_prompts.shown.empty());

    // Saving again writes the same bytes.
    const QString again = FolderPath("Again.DOM");
    m_prompts.answers.push_back(again);
    Click(Button(1035));
    EXPECT_EQ(Contents(again), Contents(path));
}

// Goes one step past comparing controls: the include file generated from the loaded dome must
// equal, byte for byte, the one generated before saving. This catches a value that is shown
// correctly but reaches the record changed.
TEST_F(SaveLoad, ALoadedDomeRegeneratesTheSameIncludeFile) {
    TypeInto(1031, "Tower");
    TypeInto(1001, "6");
    TypeInto(1010, "0.3");
    TypeInto(1021, "2");
    Click(Check(1014));
    Click(Check(1028));
    List(1008)->setFocus();
    QTest::keyClick(List(1008), Qt::Key_Home);
    m_prompts.answers.push_back(FolderPath("Tower.DOM"));
    Click(Button(1035));
    Click(Button(1));
    const QByteArray first = Contents(FolderPath("Tower.INC"));
    ASSERT_FALSE(first.isEmpty());
    // Without the first file out of the way, a second Generate that wrote nothing would still pass
    // the comparison below.
    ASSERT_TRUE(QFile::remove(FolderPath("Tower.INC")));

    OpenWindow();  // as after quitting and starting again
    m_prompts.answers.push_back(FolderPath("Tower.DOM"));
    Click(Button(1034));
    Click(Button(1));
    EXPECT_EQ(Contents(FolderPath("Tower.INC")), first);
    EXPECT_EQ(m_prompts.Texts(), (QStringList{"Dome Created", "Dome Created"}));
}

// A value the command line saves and reloads is one the window shows as a
// text that reads back the same: Generate takes it as it is.
TEST_F(SaveLoad, TheLargestNumbersAreShownAsTextsThatReadBack) {
    // The text is the one the field must show for the value: the largest doubles of either sign,
    // and 0.1 + 0.2, which differs from 0.3 only in its 17th digit. A field that showed fewer
    // digits would read back another number.
    struct Extreme {
        double value;
        const char* text;
    };
    for (const Extreme& extreme :
         {Extreme{-DBL_MAX, "-1.7976931348623157e+308"}, Extreme{DBL_MAX, "1.7976931348623157e+308"},
          Extreme{0.1 + 0.2, "0.30000000000000004"}}) {
        SCOPED_TRACE(extreme.text);
        CDomeShape shape;
        shape.m_Parameter = extreme.value;
        const QString path = FolderPath("Extreme.DOM");
        WriteFile(path, FileOf(shape, "Extreme"));
        OpenWindow();
        m_prompts.answers.push_back(path);
        Click(Button(1034));
        EXPECT_EQ(Text(1003).toStdString(), extreme.text);
        // Drops what loading may have said, so that the check below concerns Generate alone.
        m_prompts.shown.clear();
        Click(Button(1));
        // Only the complaint about an unreadable number is ruled out. Whether such an extreme dome
        // can be generated is not the question here, so other messages are let through and printed
        // on failure.
        EXPECT_FALSE(m_prompts.Texts().contains("Please enter a number."))
            << m_prompts.Texts().join(" | ").toStdString();
        // Exact equality is meant: Generate has read the field's text back into the record, and
        // not one bit may differ.
        EXPECT_EQ(Shape().m_Parameter, extreme.value);
    }
}

// The list has no entry for 14 and shows Cercle, while the record keeps 14. Save must write the
// record's number, not one taken from the entry on show, or merely opening and saving a file would
// alter it.
TEST_F(SaveLoad, AnIndexNoEntryCarriesIsKeptAndWrittenBack) {
    CDomeShape shape;
    shape.m_BaseIndex = 14;
    const QString path = FolderPath("Fourteen.DOM");
    WriteFile(path, FileOf(shape, "Odd"));
    m_prompts.answers.push_back(path);
    Click(Button(1034));
    EXPECT_EQ(List(1000)->currentText(), "Cercle");
    EXPECT_EQ(Shape().m_BaseIndex, 14);
    EXPECT_EQ(Text(1031), "Odd");

    const QString again = FolderPath("Again.DOM");
    m_prompts.answers.push_back(again);
    Click(Button(1035));
    const QByteArray bytes = Contents(again);
    // The name "Odd" and its newline take 4 bytes, so the block starts at offset 4 and its first
    // four bytes hold the base index: 14 is 0e, low byte first.
    ASSERT_EQ(bytes.size(), 4 + 136);
    EXPECT_EQ(bytes.mid(4, 4).toHex(' '), "0e 00 00 00");
}

// The waiting file has 9 sides and a name of its own, so a Load that went ahead in spite of the
// dismissal would show in the fields. The folder listing does the same for Save, as a stray file
// would appear beside Other.DOM.
TEST_F(SaveLoad, DismissingAChooserReadsAndWritesNothing) {
    const QString path = FolderPath("Other.DOM");
    CDomeShape shape;
    shape.m_Sides = 9;
    WriteFile(path, FileOf(shape, "Other"));
    Click(Button(1035));  // no answer queued: dismissed
    Click(Button(1034));
    EXPECT_EQ(m_prompts.asked.size(), 2u);
    EXPECT_EQ(Text(1001), "5");
    EXPECT_EQ(Text(1031), "");
    EXPECT_EQ(QDir(m_folder.path()).entryList(QDir::Files), QStringList{"Other.DOM"});
    EXPECT_TRUE(m_prompts.shown.empty());
}

TEST_F(SaveLoad, AnInvalidCountStopsSaveBeforeTheChooser) {
    TypeInto(1023, "0");
    // Leaves only what Save itself says to be counted below, whatever was said while the 0 was
    // typed.
    m_prompts.shown.clear();
    // An answer is queued on purpose: if the chooser did open, Save would have a path to write to
    // and Never.DOM would give it away.
    m_prompts.answers.push_back(FolderPath("Never.DOM"));
    Click(Button(1035));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Please enter an integer between 1 and 65000."});
    EXPECT_TRUE(m_prompts.asked.empty());
    EXPECT_FALSE(QFileInfo::exists(FolderPath("Never.DOM")));
}

// Unlike Save, Load is not stopped by a bad field, since the file replaces the values anyway. The
// 200 is reported once, against the range 3 to 150, and then gives way to the 6 from the file.
TEST_F(SaveLoad, LoadGoesOnAfterAFieldFailsItsCheck) {
    TypeInto(1001, "200");
    CDomeShape shape;
    shape.m_Sides = 6;
    const QString path = FolderPath("Six.DOM");
    WriteFile(path, FileOf(shape, "Six"));
    m_prompts.answers.push_back(path);
    m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
    Click(Button(1034));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Please enter an integer between 3 and 150."});
    EXPECT_EQ(Text(1001), "6");
}

// A successful Save makes the file's folder the current one, and Generate writes there. With no
// dome name the include file is called Dome.INC.
TEST_F(SaveLoad, TheNextIncludeFileGoesBesideTheParameterFile) {
    QTemporaryDir other;
    const QString path = QDir(other.path()).filePath("Far.DOM");
    m_prompts.answers.push_back(path);
    Click(Button(1035));
    Click(Button(1));
    EXPECT_TRUE(QFileInfo::exists(QDir(other.path()).filePath("Dome.INC")));
    EXPECT_FALSE(QFileInfo::exists(FolderPath("Dome.INC")));
    // The current folder belongs to the whole process, and the one Save moved to is deleted when
    // the test ends. The checks above are EXPECT, not ASSERT, so this line is reached even when
    // they fail.
    QDir::setCurrent(m_folder.path());
}

// The byte E9 followed by a plain "t" is not valid UTF-8, so the name has to be read as
// Windows-1252, where E9 is é and 80 is the euro sign. Read as Latin-1, 80 would be a control
// character instead.
TEST_F(SaveLoad, AWindowsNameLoadsWithItsAccents) {
    CDomeShape shape;
    const QString path = FolderPath("Windows.DOM");
    WriteFile(path, FileOf(shape, "Coupole \xE9t\xE9 \x80"));
    m_prompts.answers.push_back(path);
    Click(Button(1034));
    EXPECT_EQ(Text(1031), QStringLiteral("Coupole \u00e9t\u00e9 \u20ac"));
}

// Fields that lie whole within the 40 bytes are taken from the file, and later ones keep their
// values. Main Meridian is 8 in the full file but lies past the cut, so the 8 must not appear.
TEST_F(SaveLoad, AShortFileLoadsWhatItHoldsAndWarns) {
    CDomeShape shape;
    shape.m_BaseIndex = 13;
    shape.m_Sides = 12;
    shape.m_MainMeridian = 8;
    QByteArray bytes = FileOf(shape, "Short");
    bytes.truncate(6 + 40);  // name line, then the block up to Per Side
    const QString path = FolderPath("Short.DOM");
    WriteFile(path, bytes);
    TypeInto(1019, "3");
    m_prompts.answers.push_back(path);
    m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
    Click(Button(1034));
    EXPECT_EQ(List(1000)->currentText(), "Basile");
    EXPECT_EQ(Text(1001), "12");
    // The 3 was only typed, never saved, yet it outlives the load: it had reached the record when
    // it was typed. Sides behaves differently, as the test of the empty file shows.
    EXPECT_EQ(Text(1019), "3");  // beyond the end: as it was
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    const PromptMessage& message = m_prompts.shown.front();
    EXPECT_EQ(message.kind, PromptMessage::Kind::Warning);
    EXPECT_TRUE(message.text.contains("ended early")) << message.text.toStdString();
    EXPECT_TRUE(message.informative.contains("Main Meridian")) << message.informative.toStdString();
    EXPECT_TRUE(message.informative.contains("40 of the 136")) << message.informative.toStdString();
}

// Wire decides which side is typed: with it off, the totals 1015 and 1017 are open and the four
// factors are read-only. Loading has to switch this along with the check box, as no click does it
// here.
TEST_F(SaveLoad, ALoadedWireFlagSetsWhichCountsCanBeTyped) {
    CDomeShape shape;
    shape.m_Wire = 0;
    const QString path = FolderPath("NoWire.DOM");
    WriteFile(path, FileOf(shape, ""));
    m_prompts.answers.push_back(path);
    Click(Button(1034));
    EXPECT_FALSE(Check(1033)->isChecked());
    for (int id : {1015, 1017}) EXPECT_FALSE(Field(id)->isReadOnly()) << id;
    for (int id : {1019, 1021, 1023, 1025}) EXPECT_TRUE(Field(id)->isReadOnly()) << id;
}

// The user has already agreed to discard the typed 9, but a file that cannot be opened brings
// nothing to replace it, so it stays. The message carries both the path and the system's reason.
TEST_F(SaveLoad, AFileThatCannotBeOpenedChangesNothing) {
    TypeInto(1001, "9");
    const QString missing = FolderPath("Missing.DOM");
    m_prompts.answers.push_back(missing);
    m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
    Click(Button(1034));
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_EQ(m_prompts.shown.front().kind, PromptMessage::Kind::Error);
    EXPECT_TRUE(m_prompts.shown.front().informative.contains(missing));
    EXPECT_TRUE(m_prompts.shown.front().informative.contains("No such file or directory"));
    EXPECT_EQ(Text(1001), "9");
}

TEST_F(SaveLoad, AFailedSaveKeepsThePreviousFile) {
    const QString path = FolderPath("Kept.DOM");
    WriteFile(path, "previous");
    TypeInto(1001, "9");
    {
        // The simulated disk takes 20 bytes and the file needs 137, so the write breaks off
        // partway. The block ends before the checks, so that they run with ordinary file access
        // again.
        const ScopedIoSeams full(FullDiskAfter(20));  // a disk that fills up mid-file
        m_prompts.answers.push_back(path);
        Click(Button(1035));
    }
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_EQ(m_prompts.shown.front().kind, PromptMessage::Kind::Error);
    EXPECT_TRUE(m_prompts.shown.front().informative.contains(path))
        << m_prompts.shown.front().informative.toStdString();
    // The old contents can survive only if Save does not write straight over the target file.
    EXPECT_EQ(Contents(path), "previous");
    EXPECT_EQ(Shape().m_Sides, 5u);  // the record is as it was
    EXPECT_EQ(Text(1001), "9");
}

// A save that fails leaves the current folder too: the next include file
// goes where it went before.
TEST_F(SaveLoad, AFailedSaveLeavesTheCurrentFolder) {
    QTemporaryDir other;
    {
        const ScopedIoSeams full(FullDiskAfter(20));
        m_prompts.answers.push_back(QDir(other.path()).filePath("Full.DOM"));
        Click(Button(1035));
    }
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    // A successful Save would have moved to the other folder, so the move must wait until the file
    // is written. The title likewise must not take the name of a file that was never completed.
    EXPECT_EQ(QDir::current(), QDir(m_folder.path()));
    EXPECT_EQ(Dialog().windowTitle(), "Cupolith");
}

// Zero bytes still count as a name line, an empty one, so "Before" is cleared. No field of the
// block is present, and the single warning lists them as kept, Sides among them.
TEST_F(SaveLoad, AnEmptyFileLoadsAnEmptyNameAndNothingElse) {
    TypeInto(1031, "Before");
    TypeInto(1001, "8");
    const QString path = FolderPath("Empty.DOM");
    WriteFile(path, "");
    m_prompts.answers.push_back(path);
    m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
    Click(Button(1034));
    EXPECT_EQ(Text(1031), "");
    // The record never had 8: the dialog shows the record's values.
    EXPECT_EQ(Text(1001), "5");
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_TRUE(m_prompts.shown.front().informative.contains("Sides"));
}

}  // namespace

namespace {

// With Wire off the totals are typed apart from the factors; a loaded file
// brings both, and Generate writes the file's totals (as cupolith-cli does).
TEST_F(SaveLoad, ALoadedFileWithWireOffKeepsItsTotals) {
    CDomeShape shape;
    shape.m_Wire = 0;
    // Totals that the factors cannot give: the default factors would make 4 × (4 + 1) = 20
    // meridians. A load that worked the totals out again would replace the 7.
    shape.m_Meridian = 7;
    shape.m_Parallel = 9;
    const QString path = FolderPath("Off.DOM");
    WriteFile(path, FileOf(shape, ""));
    m_prompts.answers.push_back(path);
    Click(Button(1034));
    EXPECT_EQ(Text(1015), "7");
    EXPECT_EQ(Text(1019), "4");
    Click(Button(1));
    // The reference is written from the same shape without the window, in a folder of its own, so
    // the comparison shows that the window passed the file's totals on untouched.
    TempFolder reference;
    shape.SelectFunctions();
    EXPECT_EQ(Contents(FolderPath("Dome.INC")).toStdString(), WriteAndRead(shape, reference));
    m_prompts.answers.push_back(FolderPath("Again.DOM"));
    Click(Button(1035));
    EXPECT_EQ(Contents(FolderPath("Again.DOM")), Contents(path));
}

// Load then Save leaves a file from Windows byte for byte as it was; an
// edited name is written as UTF-8.
TEST_F(SaveLoad, ALegacyNameIsSavedBackAsItCame) {
    const QString path = FolderPath("Legacy.DOM");
    // The accents are single Windows bytes. Saving from the text on show would turn them into
    // UTF-8, so the file stays the same only if the original bytes are kept while the name is
    // unedited.
    const QByteArray file = FileOf(CDomeShape(), "Coupole \xE9t\xE9 \x80");
    WriteFile(path, file);
    m_prompts.answers.push_back(path);
    Click(Button(1034));
    m_prompts.answers.push_back(FolderPath("Again.DOM"));
    Click(Button(1035));
    EXPECT_EQ(Contents(FolderPath("Again.DOM")), file);

    // The same name with one character added. The edit ends the use of the original bytes: é now
    // takes two bytes and the euro sign three.
    TypeInto(1031, QStringLiteral("Coupole \u00e9t\u00e9 \u20ac!"));
    m_prompts.answers.push_back(FolderPath("Edited.DOM"));
    Click(Button(1035));
    EXPECT_EQ(Contents(FolderPath("Edited.DOM")), FileOf(CDomeShape(), "Coupole \u00e9t\u00e9 \u20ac!"));
}

// A name Load would refuse is refused by Save, before any file is asked for.
TEST_F(SaveLoad, ANameLoadWouldRefuseIsNotSaved) {
    // One byte over the limit, as each "n" is one byte in UTF-8. The limit counts bytes, so a name
    // with accents reaches it with fewer characters.
    Field(1031)->setText(QString(4097, QChar('n')));
    Click(Button(1035));
    EXPECT_TRUE(m_prompts.asked.empty());
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_EQ(m_prompts.shown.front().kind, PromptMessage::Kind::Error);
    EXPECT_EQ(m_prompts.shown.front().informative, "A dome name cannot be longer than 4096 bytes.");

    m_prompts.shown.clear();
    // Exactly at the limit, which is still allowed: the file holds 4096 bytes of name, the newline
    // and the block of 136.
    Field(1031)->setText(QString(4096, QChar('n')));
    m_prompts.answers.push_back(FolderPath("Long.DOM"));
    Click(Button(1035));
    EXPECT_TRUE(m_prompts.shown.empty());
    EXPECT_EQ(Contents(FolderPath("Long.DOM")).size(), 4096 + 1 + 136);
}

// /dev/zero opens without error and never ends, so a reader that went on to the end of the file
// would not return. The kind of file has to be checked before its contents are read.
TEST_F(SaveLoad, ADeviceIsNotLoaded) {
    TypeInto(1001, "9");
    m_prompts.answers.push_back(QStringLiteral("/dev/zero"));
    m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
    Click(Button(1034));
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_EQ(m_prompts.shown.front().kind, PromptMessage::Kind::Error);
    EXPECT_TRUE(m_prompts.shown.front().informative.contains("not a regular file but a character device"))
        << m_prompts.shown.front().informative.toStdString();
    EXPECT_EQ(Text(1001), "9");
}

// The field the file ends in is named as cut, not among those kept.
TEST_F(SaveLoad, AShortFileNamesTheFieldItCut) {
    // One byte for the newline of the empty name, then 50 of the block. Inverse starts at 48, so 2
    // of its 4 bytes are there; half a value is not used, and the message tells it apart from the
    // fields missing altogether.
    QByteArray bytes = FileOf(CDomeShape(), "");
    bytes.truncate(1 + 50);  // into Inverse, at 48 to 52
    const QString path = FolderPath("Cut.DOM");
    WriteFile(path, bytes);
    m_prompts.answers.push_back(path);
    Click(Button(1034));
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_EQ(m_prompts.shown.front().informative,
              "It held 50 of the 136 bytes of parameters; Inverse was cut after 2 of its 4 bytes; these kept their "
              "previous values: Wire, Main Meridian, Secondary Meridian, Main Parallel, Secondary Parallel, Main "
              "diagonal, Secondary diagonal, Face, Smooth, Meridian start, Meridian end, Meridian, Parallel start, "
              "Parallel end, Parallel.");
}

}  // namespace

namespace {

// What a file that is no parameter file leaves: the values, the title, the
// recent files and the folder as they were.
TEST_F(SaveLoad, AFileWhoseNameLineIsNotTextIsRefused) {
    // The files lie outside the current folder, so that a refused load that changed folder all the
    // same would be noticed.
    QTemporaryDir other;
    struct Case {
        const char* what;
        QByteArray bytes;
    };
    // The explicit lengths, 20 and 7, are needed because a QByteArray made from a plain literal
    // stops at the first NUL. In the last two cases mid(1) drops the newline of the empty name and
    // leaves a full block, so the name alone is at fault. The picture is padded beyond 137 bytes,
    // so being short cannot be the reason for its refusal.
    const Case cases[] = {
        {"a PNG picture", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\x01\0", 20) + QByteArray(200, '\x07')},
        {"a NUL in the name", QByteArray("Dome\0x\n", 7) + FileOf(CDomeShape(), "").mid(1)},
        {"an escape in the name", QByteArray("Dome\x1b[0m\n") + FileOf(CDomeShape(), "").mid(1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TypeInto(1001, "9");
        m_prompts.shown.clear();
        const QString path = QDir(other.path()).filePath("picture.png");
        WriteFile(path, c.bytes);
        m_prompts.unsavedAnswers = {UnsavedAnswer::Discard};
        Dialog().OpenFile(path);
        ASSERT_EQ(m_prompts.shown.size(), 1u);
        EXPECT_EQ(m_prompts.shown.front().kind, PromptMessage::Kind::Error);
        EXPECT_EQ(m_prompts.shown.front().text, "The parameter file could not be loaded.");
        EXPECT_TRUE(m_prompts.shown.front().informative.contains("not a parameter file"))
            << m_prompts.shown.front().informative.toStdString();
        EXPECT_TRUE(m_prompts.shown.front().informative.contains(path));
        EXPECT_EQ(Text(1001), "9");
        EXPECT_EQ(Text(1031), "");
        // The star marks unsaved values: the typed 9 is still there and still unsaved, even though
        // the user chose Discard.
        EXPECT_EQ(Dialog().windowTitle(), "Cupolith*");
        EXPECT_EQ(QDir::current(), QDir(m_folder.path()));
        QMenu menu;
        Dialog().FillContextMenu(menu);
        // The submenu is disabled while there are no recent files, so this shows that the refused
        // path was not added.
        EXPECT_FALSE(menu.findChild<QMenu*>("menuRecent")->isEnabled());
    }
}

// A tab, accents and a name from Windows are text.
TEST_F(SaveLoad, ANameWithATabOrAccentsIsText) {
    // The counterpart of the refusals above: a tab is the control character that is allowed, bytes
    // above 7F pass as UTF-8 or as Windows text, and an empty name is valid.
    for (const std::string name : {"Coupole\td'\xC3\xA9t\xC3\xA9", "Coupole \xE9t\xE9 \x80", ""}) {
        const QString path = FolderPath("Text.DOM");
        WriteFile(path, FileOf(CDomeShape(), name));
        m_prompts.shown.clear();
        Dialog().OpenFile(path);
        EXPECT_TRUE(m_prompts.shown.empty()) << name;
        EXPECT_EQ(Dialog().windowTitle(), "Text.DOM - Cupolith");
    }
}

// A file whose values lie outside the window's ranges loads as the file
// has them, and the window says at once which they are.
TEST_F(SaveLoad, ValuesOutOfRangeAreToldAtLoad) {
    // Three values beyond their limits: 0 sides where 3 is the least, a height of 7.5 where 5 is
    // the most, and 0 main parallels where 1 is the least.
    CDomeShape shape;
    shape.m_Sides = 0;
    shape.m_Height = 7.5;
    shape.m_MainParallel = 0;
    const QString path = FolderPath("Odd.DOM");
    WriteFile(path, FileOf(shape, "Odd"));
    Dialog().OpenFile(path);
    EXPECT_EQ(Text(1001), "0");
    EXPECT_EQ(Text(1010), "7.5");
    EXPECT_EQ(Dialog().windowTitle(), "Odd.DOM - Cupolith");
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    const PromptMessage& message = m_prompts.shown.front();
    EXPECT_EQ(message.kind, PromptMessage::Kind::Warning);
    EXPECT_EQ(message.text, QStringLiteral("The file \"%1\" holds values outside their ranges.").arg(path));
    // The order is not that of the file, where Sides comes early in the block. Height stands first
    // here and is also the field Generate complains of below.
    EXPECT_EQ(message.informative,
              "Height must be a number between -5 and 5; Main Parallel must be an integer between 1 and 65000; "
              "Sides must be an integer between 3 and 150. Generate and Save refuse them until they are "
              "corrected.");
    // The next reading of the fields names the first of them.
    m_prompts.shown.clear();
    Click(Button(1));
    EXPECT_EQ(m_prompts.Texts(), QStringList{"Please enter a number between -5 and 5."});
}

// A short file whose values are out of range gets both words.
TEST_F(SaveLoad, AShortFileOutOfRangeIsToldBoth) {
    CDomeShape shape;
    shape.m_Sides = 200;
    QByteArray bytes = FileOf(shape, "");
    // The 16 bytes kept end just after Sides, so the 200 is read whole and can be judged against
    // its range. The warning about the length comes first, then the one about the value.
    bytes.truncate(1 + 16);
    const QString path = FolderPath("ShortOdd.DOM");
    WriteFile(path, bytes);
    Dialog().OpenFile(path);
    ASSERT_EQ(m_prompts.shown.size(), 2u);
    EXPECT_TRUE(m_prompts.shown[0].text.contains("ended early")) << m_prompts.shown[0].text.toStdString();
    EXPECT_TRUE(m_prompts.shown[1].informative.startsWith("Sides must be an integer between 3 and 150."))
        << m_prompts.shown[1].informative.toStdString();
}

// What Load refuses as no text, Save does not write.
TEST_F(SaveLoad, ANameWithAControlCharacterIsNotSaved) {
    // The character is set directly rather than typed, since Escape as a key acts on the window.
    // The queued answer would let a Save that missed the check write Escape.DOM.
    Field(1031)->setText(QStringLiteral("Dome\x1b"));
    m_prompts.answers.push_back(FolderPath("Escape.DOM"));
    Click(Button(1035));
    EXPECT_TRUE(m_prompts.asked.empty());
    ASSERT_EQ(m_prompts.shown.size(), 1u);
    EXPECT_EQ(m_prompts.shown.front().informative, "A dome name cannot hold control characters.");
    EXPECT_FALSE(QFileInfo::exists(FolderPath("Escape.DOM")));
}

}  // namespace
