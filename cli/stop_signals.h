// Ctrl-C, a kill, a closed terminal or Ctrl-\ while cupolith-cli writes:
// the process ends at once by that signal, whatever the writer is doing
// (stuck included). The file being written has no name yet, so nothing is
// left behind and the previous file stays as it was; where the file system
// has no unnamed files, the handler removes the named temporary first.
//
// Around a step whose own cleanup must run (a render folder, POV-Ray), the
// signal is only noted, and the step ends the process itself.
#pragma once

#include <csignal>

namespace cupolith {

// SIGINT, SIGTERM, SIGHUP and SIGQUIT.
void CatchStopSignals();

// The stop signal noted while deferred, or 0.
int StopSignalNoted();

// While one lives, stop signals are noted instead of ending the process.
class DeferredStop {
public:
    DeferredStop();
    ~DeferredStop();
    DeferredStop(const DeferredStop&) = delete;
    DeferredStop& operator=(const DeferredStop&) = delete;
};

// Ends the process as the noted signal would have, now that nothing is
// left behind.
[[noreturn]] void DieOfStopSignal();

}  // namespace cupolith
