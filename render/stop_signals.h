// The signals that stop a render: while a RenderStopSignals lives, SIGINT,
// SIGTERM and SIGHUP only note that they came, so that the render can kill
// POV-Ray's process group at once, remove its folder and keep the previous
// picture; the program then ends as the signal would have ended it.
#pragma once

namespace cupolith {

class RenderStopSignals {
public:
    RenderStopSignals();   // catches the signals, keeping what was there
    ~RenderStopSignals();  // puts back what was there
    RenderStopSignals(const RenderStopSignals&) = delete;
    RenderStopSignals& operator=(const RenderStopSignals&) = delete;

    // The first of the signals that came, or 0.
    int Caught() const;
};

// Ends the process by the signal, with its default action, as if nothing
// had caught it (128 + signal should the signal not end it).
[[noreturn]] void ExitBySignal(int signal);

}  // namespace cupolith
