// Ctrl-C, a kill, a closed terminal or Ctrl-\ while the program writes:
// the process ends at once by that signal, whatever the writer is doing
// (stuck included). The file being written has no name yet, so nothing is
// left behind and the previous file stays as it was; where the file system
// has no unnamed files, the handler removes the named temporary first.
//
// Around a step whose own cleanup must run (a render: POV-Ray stopped, its
// folder removed, the previous picture kept), the signal is only noted,
// and the step ends the process itself once it has cleaned up.
#pragma once

namespace cupolith {

// Catches SIGINT, SIGTERM, SIGHUP and SIGQUIT for the rest of the process.
void CatchStopSignals();

// While one lives, a stop signal caught by CatchStopSignals is noted
// instead of ending the process, and cuts short the call it interrupts.
class DeferredStop {
public:
    DeferredStop();  // the outermost forgets a signal noted before it
    ~DeferredStop();
    DeferredStop(const DeferredStop&) = delete;
    DeferredStop& operator=(const DeferredStop&) = delete;
};

// The first stop signal noted while deferred, or 0.
int StopSignalNoted();

// Ends the process as the noted signal (SIGTERM when none) would have,
// once the step has left nothing behind: named temporaries removed first.
[[noreturn]] void DieOfStopSignal();

// Ends the process by the signal, with its default action, as if nothing
// had caught it (128 + signal should the signal not end it).
[[noreturn]] void ExitBySignal(int signal);

}  // namespace cupolith
