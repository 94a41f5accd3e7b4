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
    // run after it.
    bool InitInstance(const std::optional<QString>& file = std::nullopt);
};

}  // namespace cupolith
