/*
 * Checks how names pass between QString and bytes: they are written as UTF-8, and read back as
 * UTF-8 if the whole string is valid, otherwise byte by byte as Windows-1252.
 */
#include <gtest/gtest.h>

#include "ui/name_bytes.h"

using namespace cupolith;

namespace {

TEST(NameBytes, WrittenAsUtf8AndReadBackUnchanged) {
    const QString name = QStringLiteral("D\u00f4me \u00e0 l'\u00e9t\u00e9 \u20ac");
    const std::string bytes = NameToBytes(name);
    EXPECT_EQ(bytes, "D\xC3\xB4me \xC3\xA0 l'\xC3\xA9t\xC3\xA9 \xE2\x82\xAC");
    EXPECT_EQ(NameFromBytes(bytes), name);
}

TEST(NameBytes, InvalidUtf8IsReadAsWindows1252) {
    // The bytes 81, 8D, 8F, 90 and 9D have no character in Windows-1252; they are expected as the
    // control codes of the same value.
    const struct {
        std::string bytes;
        QString name;
    } cases[] = {
        {"Coupole d\xE9t\xE9", QStringLiteral("Coupole d\u00e9t\u00e9")},
        {"\x80 \x8A\x9C\x9F", QStringLiteral("\u20ac \u0160\u0153\u0178")},
        {"\x81\x8D\x8F\x90\x9D", QStringLiteral("\u0081\u008d\u008f\u0090\u009d")},
        // One valid sequence does not make the rest UTF-8.
        {"\xC3\xA9 \xE9", QStringLiteral("\u00c3\u00a9 \u00e9")},
        // A sequence cut off at the end is not valid UTF-8 either.
        {"abc\xC3", QStringLiteral("abc\u00c3")},
    };
    for (const auto& c : cases) EXPECT_EQ(NameFromBytes(c.bytes), c.name) << c.bytes;
}

TEST(NameBytes, PlainAsciiAndCarriageReturnsStayAsTheyAre) {
    // The reader leaves the line end alone, so a caller must strip it.
    EXPECT_EQ(NameFromBytes("My Dome\r"), QStringLiteral("My Dome\r"));
    EXPECT_EQ(NameFromBytes(""), QString());
}

}  // namespace
