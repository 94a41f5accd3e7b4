// The parameter file's bytes: what is written, and what reading any
// sequence of bytes does to the record.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>

#include "layout_table.h"
#include "params/dome_file.h"
#include "params/dome_file_fields.h"

using namespace cupolith;

namespace {

// Pins down the byte format of a parameter file: a name line ended by a line feed, then a block of
// 136 bytes holding 24 fields, low byte first. Encoding is compared with bytes built apart from
// the encoder. Decoding is run on full, cut, random and failing input, and the record is then
// compared field by field through kTestFields. The last tests check the table of fields and the
// messages that tell a user which values a short file did not supply. Bytes are shown as hex so
// that failures stay readable.
std::string Hex(const std::string& bytes) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    for (unsigned char c : bytes) {
        if (!text.empty()) text += ' ';
        text += digits[c >> 4];
        text += digits[c & 15];
    }
    return text;
}

// Feeds the decoder from memory, so these tests need no files and can hold any byte, zero
// included.
DomeFileContents Decode(const std::string& bytes, CDomeShape& shape) {
    std::istringstream in(bytes);
    return DecodeDomeFile(in, shape);
}

// Every field's bits, for comparing records that may hold NaN.
void ExpectSameFields(const CDomeShape& actual, const CDomeShape& expected, const std::string& context) {
    for (const TestField& field : kTestFields) {
        EXPECT_EQ(field.bits(actual), field.bits(expected)) << context << ", field at offset " << field.offset;
    }
}

// A record with no default value left, each field distinct.
CDomeShape UnusualShape() {
    CDomeShape s;
    s.m_BaseIndex = 13;
    s.m_SlopeIndex = 19;
    s.m_WindowIndex = 2;
    // The largest number of sides the field accepts.
    s.m_Sides = 150;
    s.m_Parameter = -2.75;
    s.m_Twist = 33.3;
    s.m_Height = -4.5;
    s.m_PerSide = 999.125;
    s.m_Inverse = 1;
    s.m_Wire = 0;
    s.m_MainMeridian = 65000;
    s.m_SecondaryMeridian = 7;
    s.m_MainParallel = 3;
    s.m_SecondaryParallel = 0;
    s.m_MainDiagonal = 1.0;
    s.m_SecondaryDiagonal = 1.0;
    s.m_Face = 0;
    s.m_Smooth = 1;
    s.m_MeridianStart = 12.5;
    s.m_MeridianEnd = 180.0;
    // Agrees with the factors above: 65000 * (7 + 1) = 520000. The parallel total below is 3 * (0
    // + 1) = 3.
    s.m_Meridian = 520000;
    s.m_ParallelStart = 0.25;
    s.m_ParallelEnd = 0.75;
    s.m_Parallel = 3;
    return s;
}

TEST(DomeFileEncoding, DefaultDomeWithEmptyNameIs137KnownBytes) {
    const std::string bytes = EncodeDomeFile(CDomeShape(), "");
    // One line feed for the empty name plus the 136 bytes of the block.
    ASSERT_EQ(bytes.size(), 137u);
    EXPECT_EQ(Hex(bytes), Hex(DefaultFileBytes()));
    EXPECT_EQ(Hex(bytes.substr(0, 25)), "0A 04 00 00 00 00 00 00 00 06 00 00 00 05 00 00 00 00 00 00 00 00 00 F0 3F");
    // Byte 125 of the file is block offset 124, where the 8 bytes of Parallel end start. The last
    // four bytes are the Parallel total, 40 or hex 28, low byte first.
    EXPECT_EQ(Hex(bytes.substr(125)), "00 00 00 00 00 00 F0 3F 28 00 00 00");
}

TEST(DomeFileEncoding, NameLineHoldsTheNameBytesAsTheyAre) {
    const std::string bytes = EncodeDomeFile(CDomeShape(), "Dome A");
    // Six letters, the line feed and the block: 6 + 1 + 136 = 143.
    ASSERT_EQ(bytes.size(), 143u);
    EXPECT_EQ(bytes.substr(0, 7), "Dome A\n");
    EXPECT_EQ(Hex(bytes), Hex(DefaultFileBytes("Dome A")));

    // Latin-1, a carriage return and a zero byte are bytes like any other.
    const std::string odd("Coupole \xE9\r\0x", 12);
    // The length 12 is given when the string is built, because otherwise the zero byte would end
    // it and the final x would be lost.
    EXPECT_EQ(EncodeDomeFile(CDomeShape(), odd), DefaultFileBytes(odd));
}

TEST(DomeFileEncoding, EveryFieldLandsAtItsOffset) {
    const CDomeShape shape = UnusualShape();
    const std::string bytes = EncodeDomeFile(shape, "n");
    ASSERT_EQ(bytes.size(), 2u + kDomeBlockSize);
    // Skips the name line, which is the letter n and its line feed, so that offsets count from the
    // start of the block.
    const std::string block = bytes.substr(2);
    for (const TestField& field : kTestFields) {
        ByteList expected;
        // The expected bytes come from the field's bits and size in the test's own table, not from
        // the encoder's, so a field moved in the encoder shows up here.
        expected.Le(field.bits(shape), field.size);
        EXPECT_EQ(Hex(block.substr(field.offset, field.size)), Hex(expected.str())) << "offset " << field.offset;
    }
}

TEST(DomeFileEncoding, NameWithLineFeedIsRefused) {
    // Such a name would read back as \"two\", and \"lines\" would be taken for the start of the
    // block.
    EXPECT_THROW(EncodeDomeFile(CDomeShape(), "two\nlines"), std::invalid_argument);
    EXPECT_THROW(EncodeDomeFile(CDomeShape(), "\n"), std::invalid_argument);
}

TEST(DomeFileDecoding, RoundTripGivesBackEveryField) {
    const CDomeShape saved = UnusualShape();
    CDomeShape loaded;
    const DomeFileContents contents = Decode(EncodeDomeFile(saved, "Oignon 2"), loaded);
    EXPECT_EQ(contents.name, "Oignon 2");
    EXPECT_EQ(contents.blockBytes, kDomeBlockSize);
    EXPECT_TRUE(contents.Complete());
    ExpectSameFields(loaded, saved, "round trip");
}

TEST(DomeFileDecoding, AnyBlockSavesBackToTheSameBytes) {
    // NaN payloads, negative indices, flags other than 0 and 1: nothing is
    // interpreted, so nothing is lost.
    std::mt19937 random(20240601);
    // The seed is fixed, so every run tries the same 200 blocks and a failing round can be
    // repeated.
    for (int round = 0; round < 200; ++round) {
        std::string block(kDomeBlockSize, '\0');
        for (char& c : block) c = static_cast<char>(random() & 0xFF);
        // A random block may contain line feeds as well; they do no harm, since only the first one
        // in the file ends the name.
        const std::string file = "r\n" + block;
        CDomeShape shape;
        const DomeFileContents contents = Decode(file, shape);
        // Doubles have to be copied as bits for this to hold, since arithmetic or a conversion may
        // alter a NaN's payload. The assertion stops at the first bad round instead of reporting
        // up to 200.
        ASSERT_EQ(EncodeDomeFile(shape, contents.name), file) << "round " << round;
    }
}

TEST(DomeFileDecoding, EmptyFileGivesEmptyNameAndKeepsTheRecord) {
    CDomeShape shape = SentinelShape();
    // An empty file is no error: the caller learns from blockBytes and Complete() that nothing was
    // loaded.
    const DomeFileContents contents = Decode("", shape);
    EXPECT_EQ(contents.name, "");
    EXPECT_EQ(contents.blockBytes, 0u);
    EXPECT_FALSE(contents.Complete());
    ExpectSameFields(shape, SentinelShape(), "empty file");
}

TEST(DomeFileDecoding, CatalogueIndexOutsideItsTableIsKeptAndWrittenBack) {
    CDomeShape original;
    original.m_BaseIndex = 14;
    const std::string file = EncodeDomeFile(original, "x");
    CDomeShape loaded;
    // Taken before the load, so the comparison below covers both the load and SelectFunctions.
    // Index 14 has no entry, so the functions chosen earlier stay while the index itself is kept
    // for the next save.
    const BaseFunction baseX = loaded.m_pBaseX, baseY = loaded.m_pBaseY;
    Decode(file, loaded);
    EXPECT_EQ(loaded.m_BaseIndex, 14);
    loaded.SelectFunctions();
    EXPECT_EQ(loaded.m_pBaseX, baseX);
    EXPECT_EQ(loaded.m_pBaseY, baseY);
    EXPECT_EQ(EncodeDomeFile(loaded, "x"), file);
}

// One input file, with the name and the number of block bytes that decoding should report for it.
struct NameCase {
    const char* what;
    std::string file;
    std::string name;
    std::size_t blockBytes;
};

// GoogleTest finds this by argument type when it prints a parameter, so it has to stay in the
// namespace of NameCase. It shows the description instead of the raw bytes.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what; }

class DomeFileNameLine : public ::testing::TestWithParam<NameCase> {};

TEST_P(DomeFileNameLine, NameIsEveryByteUpToTheFirstLineFeed) {
    const NameCase& c = GetParam();
    CDomeShape shape;
    const DomeFileContents contents = Decode(c.file, shape);
    // Compared as hex, so that a difference in a carriage return or a zero byte can be seen in the
    // output.
    EXPECT_EQ(Hex(contents.name), Hex(c.name));
    EXPECT_EQ(contents.blockBytes, c.blockBytes);
}

// The default file with an empty name, less its line feed: the bare block of 136 bytes.
const std::string kBlock = DefaultFileBytes().substr(1);

// At most 136 block bytes are counted, however many follow. In the case with two line feeds the
// second one becomes the block's first byte, and the last byte of kBlock falls past its end. Tests
// are named by index because the descriptions contain spaces, which GoogleTest does not allow in a
// name.
INSTANTIATE_TEST_SUITE_P(
    Cases, DomeFileNameLine,
    ::testing::Values(NameCase{"carriage return kept", "Dome\r\n" + kBlock, "Dome\r", 136},
                      NameCase{"only a line feed", "\n", "", 0},
                      NameCase{"no line feed: all of it is the name", "Dome A", "Dome A", 0},
                      NameCase{"no line feed, binary", std::string("\0\x01\xFF", 3), std::string("\0\x01\xFF", 3), 0},
                      NameCase{"second line feed belongs to the block", "a\n\n" + kBlock, "a", 136},
                      NameCase{"bytes after the block are ignored", "a\n" + kBlock + "trailing\n", "a", 136},
                      NameCase{"high bytes kept", "\xC9glise\n" + kBlock, "\xC9glise", 136}),
    [](const ::testing::TestParamInfo<NameCase>& info) { return "Case" + std::to_string(info.index); });

// A file cut at every length: each field the data reaches whole takes the
// file's value, the one cut short takes the file's bytes over its low end,
// the rest keep the sentinel values they held.
class DomeFileTruncation : public ::testing::TestWithParam<std::string> {};

TEST_P(DomeFileTruncation, EveryLengthLoadsExactlyTheBytesItHolds) {
    const std::string name = GetParam();
    const std::string whole = DefaultFileBytes(name);
    const std::size_t lineBytes = name.size() + 1;
    const CDomeShape fileValues;  // the default dome, which the file holds
    // The upper bound is included, so the complete file is tested along with every shorter one;
    // length 0 ends right after the name line.
    for (std::size_t length = 0; length <= kDomeBlockSize; ++length) {
        SCOPED_TRACE("block bytes " + std::to_string(length));
        CDomeShape shape = SentinelShape();
        const DomeFileContents contents = Decode(whole.substr(0, lineBytes + length), shape);
        EXPECT_EQ(contents.name, name);
        EXPECT_EQ(contents.blockBytes, length);
        EXPECT_EQ(contents.Complete(), length == kDomeBlockSize);

        std::size_t notWhole = 0;
        for (const TestField& field : kTestFields) {
            const std::size_t start = static_cast<std::size_t>(field.offset);
            // The number of the field's bytes that the cut file still holds. For the 8-byte field
            // at offset 124 and a length of 131 it is 7; a field that starts at or after the cut
            // has 0.
            const std::size_t present = length <= start ? 0 : std::min<std::size_t>(field.size, length - start);
            // Selects the bytes that came from the file: 7 present bytes give a mask of 56 one
            // bits, and 0 give an empty mask that keeps the whole sentinel. Eight bytes are
            // handled apart because shifting a 64-bit value by 64 is undefined.
            const std::uint64_t lowMask = present == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * present)) - 1;
            const std::uint64_t expected =
                (field.bits(fileValues) & lowMask) | (field.bits(SentinelShape()) & ~lowMask);
            EXPECT_EQ(field.bits(shape), expected) << "field at offset " << field.offset;
            // Counts the field that was cut as well as those not reached, which is how
            // FieldsNotFullyRead counts them.
            if (present < static_cast<std::size_t>(field.size)) ++notWhole;
        }
        EXPECT_EQ(FieldsNotFullyRead(contents.blockBytes).size(), notWhole);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, DomeFileTruncation, ::testing::Values(std::string(), std::string("Dome A")),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                             // Parameter names have to be non-empty and free of spaces, so neither
                             // string can serve as its own test name.
                             return info.param.empty() ? std::string("EmptyName") : std::string("SixCharacterName");
                         });

// Serves some bytes, then fails as a device would.
class FailingBuffer : public std::streambuf {
public:
    // The read pointers are set in the body, after the bytes have moved into the member, because
    // they must point into this object's own copy.
    explicit FailingBuffer(std::string bytes) : m_bytes(std::move(bytes)) {
        setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size());
    }

protected:
    // Called once the given bytes are used up. The input functions of std::istream catch what a
    // buffer throws and set badbit, so the decoder can tell this from a normal end of file only by
    // checking the stream's state.
    int_type underflow() override { throw std::runtime_error("device error"); }

private:
    std::string m_bytes;
};

TEST(DomeFileDecoding, ReadErrorLeavesTheRecordUnchanged) {
    // The failure comes before any byte, after the name line and one block byte, and after 40
    // block bytes. The last would fill several fields if the file simply ended there, so the
    // decoder must not store anything until it knows that the read did not fail.
    for (std::size_t served : {std::size_t{0}, std::size_t{3}, std::size_t{2 + 40}}) {
        SCOPED_TRACE(served);
        FailingBuffer buffer(EncodeDomeFile(UnusualShape(), "a").substr(0, served));
        std::istream in(&buffer);
        CDomeShape shape = SentinelShape();
        EXPECT_THROW(DecodeDomeFile(in, shape), std::ios_base::failure);
        ExpectSameFields(shape, SentinelShape(), "after a read error");
    }
}

TEST(DomeFileFields, TableCoversTheBlockInOrderWithoutGaps) {
    const auto fields = DomeFileFields();
    // Fatal on a mismatch, because the loop indexes both tables with the same i.
    ASSERT_EQ(fields.size(), std::size(kTestFields));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        EXPECT_EQ(fields[i].offset, static_cast<std::size_t>(kTestFields[i].offset)) << fields[i].label;
        EXPECT_EQ(fields[i].size, static_cast<std::size_t>(kTestFields[i].size)) << fields[i].label;
    }
}

// Block offsets decide which fields are named. Four 4-byte integers and four 8-byte doubles put
// Inverse at 16 + 32 = 48, so 50 bytes hold 2 of its 4.
TEST(DomeFileFields, ShortFileNamesTheValuesThatKeptTheirOldContents) {
    EXPECT_TRUE(FieldsNotFullyRead(kDomeBlockSize).empty());
    EXPECT_EQ(FieldsNotFullyRead(0).size(), 24u);
    EXPECT_EQ(FieldsNotFullyRead(0).front(), "Base");
    // 131 bytes end inside Parallel end; Parallel follows.
    const auto tail = FieldsNotFullyRead(131);
    // Fatal, since the next two lines index the result.
    ASSERT_EQ(tail.size(), 2u);
    EXPECT_EQ(tail[0], "Parallel end");
    EXPECT_EQ(tail[1], "Parallel");
    EXPECT_EQ(FieldsNotFullyRead(132), std::vector<std::string_view>{"Parallel"});

    DomeFileContents contents;
    // The description is built from the byte count alone; the name in the contents stays empty.
    contents.blockBytes = 131;
    // Parallel end starts at offset 124, so 131 - 124 = 7 of its bytes are present.
    EXPECT_EQ(DescribeShortFile("/tmp/a b.DOM", contents),
              "\"/tmp/a b.DOM\" ends early: 131 of the 136 parameter bytes were found; "
              "Parallel end was cut after 7 of its 8 bytes; these kept their previous values: Parallel");
    // 132 falls exactly between two fields, so the message has no part about a cut value.
    contents.blockBytes = 132;
    EXPECT_EQ(DescribeShortFile("x.DOM", contents),
              "\"x.DOM\" ends early: 132 of the 136 parameter bytes were found; "
              "these kept their previous values: Parallel");
    // The file may end inside the last field: none is left to keep its value.
    contents.blockBytes = 134;
    // Parallel starts at 132, which leaves 2 of its 4 bytes. As nothing follows it, the part about
    // kept values is dropped rather than printed with an empty list.
    EXPECT_EQ(DescribeShortFile("x.DOM", contents),
              "\"x.DOM\" ends early: 134 of the 136 parameter bytes were found; "
              "Parallel was cut after 2 of its 4 bytes");
    // The cut field is named as cut, never among those that kept their values.
    EXPECT_EQ(ShortFileFields(50, "defaults"),
              "Inverse was cut after 2 of its 4 bytes; these kept their defaults: Wire, Main Meridian, "
              "Secondary Meridian, Main Parallel, Secondary Parallel, Main diagonal, Secondary diagonal, Face, Smooth, "
              "Meridian start, Meridian end, Meridian, Parallel start, Parallel end, Parallel");
}

}  // namespace
