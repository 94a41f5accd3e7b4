// --size reads its two numbers as every count option reads its value, with
// a lowercase x between them: what a POV-Ray standing in for the real one
// is given, and what is refused before it runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "cli_fixture.h"

using namespace cupolith;

namespace {

class SizeOption : public CliTest {
protected:
    SizeOption() {
        WriteFile(m_povray, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + m_arguments.string() + "'\nexit 3\n");
        ::chmod(m_povray.c_str(), 0755);
    }

    // The width and height POV-Ray was asked for; nothing when --size was
    // refused, with the refusal's message.
    std::optional<std::pair<std::string, std::string>> RenderAt(const std::string& size) {
        std::filesystem::remove(m_arguments);
        const ProcessResult result =
            Run({"--povray", m_povray.string(), "--no-include", "--render", "x.png", "--size", size});
        if (result.status == 2) {
            EXPECT_EQ(result.err,
                      "cupolith-cli: --size accepts a width x height, each from 8 to 8192, such as "
                      "640x480, not \"" +
                          size + "\"\n");
            EXPECT_FALSE(std::filesystem::exists(m_arguments)) << "POV-Ray ran";
            return std::nullopt;
        }
        std::string width, height;
        for (const std::string& argument : SplitLines(ReadFile(m_arguments))) {
            if (argument.starts_with("+W")) width = argument.substr(2);
            if (argument.starts_with("+H")) height = argument.substr(2);
        }
        return std::pair{width, height};
    }

    // Whether a count option takes `text` as its value.
    bool CountOptionTakes(const std::string& text) {
        const ProcessResult result = Run({"--main-parallel", text, "--no-include", "--save", "x.DOM"});
        std::filesystem::remove(work() / "x.DOM");
        return result.status == 0;
    }

    std::filesystem::path m_povray = logs.path() / "povray";
    std::filesystem::path m_arguments = logs.path() / "arguments";
};

TEST_F(SizeOption, TwoCountsAroundALowercaseX) {
    struct Case {
        const char* text;
        const char* width;  // nullptr: refused
        const char* height;
    };
    const Case cases[] = {
        {"320x240", "320", "240"},
        {"8x8", "8", "8"},
        {"8192x8192", "8192", "8192"},
        {" 8x8", "8", "8"},
        {"8x8 ", "8", "8"},
        {"8 x 8", "8", "8"},
        {"\t96x\t64", "96", "64"},
        {"0096x064", "96", "64"},
        {"8X8", nullptr, nullptr},
        {"+8x8", nullptr, nullptr},
        {"8x+8", nullptr, nullptr},
        {"7x100", nullptr, nullptr},
        {"100x8193", nullptr, nullptr},
        {"x240", nullptr, nullptr},
        {"320x", nullptr, nullptr},
        {"-320x240", nullptr, nullptr},
        {"320x240x2", nullptr, nullptr},
        {"1e3x500", nullptr, nullptr},
        {"320.0x240", nullptr, nullptr},
        {"320*240", nullptr, nullptr},
        {"", nullptr, nullptr},
        {"99999999999x10", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.text + "\"");
        const auto asked = RenderAt(c.text);
        ASSERT_EQ(asked.has_value(), c.width != nullptr);
        if (!asked) continue;
        EXPECT_EQ(asked->first, c.width);
        EXPECT_EQ(asked->second, c.height);
    }
}

// Each of the two numbers is taken exactly where a count option takes the
// same text.
TEST_F(SizeOption, EachNumberReadsAsACountOptionsValue) {
    std::set<bool> outcomes;
    for (const std::string number : {"8", " 8", "8 ", "\t8", "+8", "-8", "08", "8.0", "8e0", "0x8", "8,", "", " "}) {
        SCOPED_TRACE("\"" + number + "\"");
        const bool taken = CountOptionTakes(number);
        outcomes.insert(taken);
        EXPECT_EQ(RenderAt(number + "x8").has_value(), taken);
        EXPECT_EQ(RenderAt("8x" + number).has_value(), taken);
    }
    EXPECT_EQ(outcomes.size(), 2u) << "texts both taken and refused";
}

}  // namespace
