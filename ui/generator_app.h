// The application: runs the main window until it is closed.
#pragma once

namespace cupolith {

class CGeneratorApp {
public:
    // Runs the main window modally; returns when it closes (Cancel, Escape
    // or the close button). False: there is nothing left to run after it.
    bool InitInstance();
};

}  // namespace cupolith
