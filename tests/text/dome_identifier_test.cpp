// The dome's identifier, which names the file, the header and the unions:
// something POV-Ray can parse and the file system keeps in its folder.
#include <gtest/gtest.h>

#include <string>

#include "text/dome_identifier.h"

using namespace cupolith;

namespace {

TEST(ReplaceSpaces, TurnsEveryBlankIntoAnUnderscoreAndNothingElse) {
    std::string name = " my  dome-2\t";
    ReplaceSpaces(name);
    EXPECT_EQ(name, "_my__dome-2\t");
}

TEST(DomeIdentifier, KeepsLettersDigitsAndUnderscoresAndReplacesTheRest) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "Dome"},
        {"Dome", "Dome"},
        {"my dome", "my_dome"},
        {"a-b c", "a_b_c"},
        {"a_B_9", "a_B_9"},
        {"2dome", "_2dome"},
        {"9", "_9"},
        {"_2", "_2"},
        {" 2", "_2"},
        {"\u00e9t\u00e9", "_t_"},                // one underscore per character, not per byte
        {"\xe9t\xe9", "_t_"},                    // the same name in Latin-1
        {"\xe6\x97\xa5\xf0\x9f\x8c\x99", "__"},  // a three- and a four-byte character
        {"\xc3", "_"},                           // a sequence cut short
        {"\xc3t", "_t"},
        {"../x", "___x"},
        {"a/b\\c", "a_b_c"},
        {"line\nbreak", "line_break"},
        {"tab\there", "tab_here"},
        {std::string("nul\0x", 5), "nul_x"},
        {"#declare", "_declare"},
        {"a.INC", "a_INC"},
    };
    for (const auto& [name, identifier] : cases) EXPECT_EQ(DomeIdentifier(name), identifier) << name;
}

}  // namespace
