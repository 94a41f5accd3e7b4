// Whether the window has somewhere to open. Without a display Qt's
// default platform ends the program with an abort and a hint about
// reinstalling it; the window says instead, in one line, what is missing
// and what works without it.
#pragma once

#include <functional>
#include <span>
#include <string_view>

namespace cupolith {

inline constexpr std::string_view kNoDisplayMessage =
    "cupolith: the window needs a display, and neither DISPLAY nor WAYLAND_DISPLAY names one; "
    "cupolith-cli writes domes without one\n";

// The value of an environment variable, or null when it is not set.
using EnvironmentLookup = std::function<const char*(const char* name)>;

// True when a display is named (DISPLAY or WAYLAND_DISPLAY), or a platform
// that may need none (QT_QPA_PLATFORM, or Qt's -platform option among the
// arguments, the program's name excluded): Qt then decides.
bool HasPlaceToOpen(const EnvironmentLookup& environment, std::span<const char* const> arguments);

// Prints kNoDisplayMessage on stderr and ends the program with status 1
// when the process has no place to open the window; runs before the
// QApplication exists, which would abort.
void RefuseWithoutDisplay(int argc, char** argv);

}  // namespace cupolith
