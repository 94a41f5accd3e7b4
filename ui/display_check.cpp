/*
 * Decides from the environment and the command line whether Qt can be given a chance to open the
 * window, and ends the process if not. The decision takes its environment as a function, so it can
 * be run on made-up variables; only RefuseWithoutDisplay touches the real ones.
 */
#include "ui/display_check.h"

#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace cupolith {

namespace {

bool IsSet(const EnvironmentLookup& environment, const char* name) {
    const char* value = environment(name);
    // A variable set to nothing counts as not set: DISPLAY= names no display.
    return value != nullptr && *value != '\0';
}

// Qt takes its options with one dash or two, the value as the next word.
bool NamesPlatform(std::span<const char* const> arguments) {
    // The last word is not looked at, since a -platform there has no value after it.
    for (std::size_t i = 0; i + 1 < arguments.size(); ++i) {
        const char* word = arguments[i];
        if (std::strcmp(word, "--") == 0) return false;
        if (std::strcmp(word, "-platform") == 0 || std::strcmp(word, "--platform") == 0) return true;
    }
    return false;
}

}  // namespace

bool HasPlaceToOpen(const EnvironmentLookup& environment, std::span<const char* const> arguments) {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (IsSet(environment, name)) return true;
    return NamesPlatform(arguments);
}

void RefuseWithoutDisplay(int argc, char** argv) {
    // Elsewhere the desktop is always there.
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN) && !defined(Q_OS_ANDROID)
    const std::span<const char* const> arguments(argv + 1, static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    if (HasPlaceToOpen([](const char* name) { return std::getenv(name); }, arguments)) return;
    std::fwrite(kNoDisplayMessage.data(), 1, kNoDisplayMessage.size(), stderr);
    std::exit(1);
#else
    (void)argc;
    (void)argv;
#endif
}

}  // namespace cupolith
