// The application: runs the main window until it is closed.
#pragma once

#include <QString>
#include <optional>

namespace cupolith {

// The name under which the desktop knows the program: its menu entry
// (DESKTOP_ID.desktop), its icons and its AppStream component.
inline constexpr char kDesktopId[] = "org.cupolith.cupolith";

// Set to a file name, the window saves a PNG picture of itself there once
// its preview shows the dome (of the file given to open, if any), and
// closes: scripts/screenshots.sh makes the documentation's pictures so.
inline constexpr char kScreenshotVariable[] = "CUPOLITH_SCREENSHOT";

class CGeneratorApp {
public:
    // Runs the main window modally, with the parameter file `file` opened
    // as Load opens it when one is given; returns when the window closes
    // (Cancel, Escape or the close button). False: there is nothing left to
    // run after it. A window that cannot be built is told of in a message
    // instead, and the exit code says so.
    bool InitInstance(const std::optional<QString>& file = std::nullopt);

    // The program's exit status: 1 when the window could not be built, or
    // when the picture CUPOLITH_SCREENSHOT asked for could not be saved;
    // else 0.
    int ExitStatus() const { return m_exitStatus; }

private:
    int m_exitStatus = 0;
};

}  // namespace cupolith
