// When the window has a place to open, and when it says there is none.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ui/display_check.h"

using namespace cupolith;

namespace {

// One row of the table below. A name missing from the map reads as unset, while a name mapped to
// "" reads as set but empty, so a row can tell the two apart.
struct Case {
    std::map<std::string, std::string> environment;
    std::vector<const char*> arguments;
    bool opens;
};

TEST(DisplayCheck, ADisplayOrAChosenPlatformIsAPlaceToOpen) {
    const Case cases[] = {
        {{}, {}, false},
        {{{"DISPLAY", ":0"}}, {}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, {}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, {}, true},
        // Set but empty is as good as unset.
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, {}, false},
        {{}, {"-platform", "offscreen"}, true},
        {{}, {"--platform", "vnc"}, true},
        {{}, {"Dome.DOM", "-platform", "offscreen"}, true},
        // Without its value the option names nothing, and after -- it is a file.
        {{}, {"-platform"}, false},
        {{}, {"--", "-platform", "offscreen"}, false},
        {{}, {"-platformpluginpath", "/tmp"}, false},
        {{}, {"Dome.DOM"}, false},
        {{{"HOME", "/home/user"}, {"TERM", "xterm"}}, {"-style", "Fusion"}, false},
    };
    for (const Case& c : cases) {
        // Takes the place of the process environment, so the answers do not depend on the machine
        // that runs the test. The pointer it returns points into the case's own map, which
        // outlives the call.
        const auto lookup = [&](const char* name) -> const char* {
            const auto found = c.environment.find(name);
            return found == c.environment.end() ? nullptr : found->second.c_str();
        };
        // The rows have no names, so a failure prints their content: the last row gives
        // "HOME=/home/user TERM=xterm -style Fusion ".
        std::string described;
        for (const auto& [name, value] : c.environment) described += name + "=" + value + " ";
        for (const char* word : c.arguments) described += std::string(word) + " ";
        EXPECT_EQ(HasPlaceToOpen(lookup, c.arguments), c.opens) << described;
    }
}

TEST(DisplayCheck, TheMessageIsOneLineNamingTheCommandLineProgram) {
    const std::string_view message = kNoDisplayMessage;
    // Must come first: for an empty message find() gives npos and size() - 1 wraps round to the
    // same value, so the newline check below would pass.
    ASSERT_FALSE(message.empty());
    EXPECT_EQ(message.find('\n'), message.size() - 1);
    EXPECT_NE(message.find("display"), std::string_view::npos);
    EXPECT_NE(message.find("cupolith-cli"), std::string_view::npos);
}

}  // namespace
