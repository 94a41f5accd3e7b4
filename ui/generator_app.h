// The application: runs the main window until it is closed.
#pragma once

#include <QString>
#include <optional>

namespace cupolith {

// The name under which the desktop knows the program: its menu entry
// (DESKTOP_ID.desktop), its icons and its AppStream component.
inline constexpr char kDesktopId[] = "org.cupolith.cupolith";

class CGeneratorApp {
public:
    // Runs the main window modally, with the parameter file `file` opened
    // as Load opens it when one is given; returns when the window closes
    // (Cancel, Escape or the close button). False: there is nothing left to
    // run after it. A window that cannot be built is told of in a message
    // instead, and the exit code says so.
    bool InitInstance(const std::optional<QString>& file = std::nullopt);

    // 0, or 1 when the window could not be built.
    int ExitCode() const { return m_exitCode; }

private:
    int m_exitCode = 0;
};

}  // namespace cupolith
