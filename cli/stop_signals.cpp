/*
 * Ends the process on a stop signal, at once after removing named temporaries, or later through
 * DieOfStopSignal when a DeferredStop was alive.
 */
#include "cli/stop_signals.h"

#include <signal.h>

#include "io/atomic_file.h"
#include "render/stop_signals.h"

namespace cupolith {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t g_deferred = 0;
volatile std::sig_atomic_t g_noted = 0;

// Async-signal-safe throughout: unlinkat, sigaction, sigprocmask, raise.
void OnStopSignal(int signal) {
    if (g_deferred != 0) {
        g_noted = signal;
        return;
    }
    AtomicFile::RemoveNamedTemporaries();
    ExitBySignal(signal);
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // Blocks all four while the handler runs, so a second one cannot interrupt the removal.
    for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

int StopSignalNoted() { return g_noted; }

DeferredStop::DeferredStop() { g_deferred = 1; }

// Does not act on a noted signal: the caller has to ask StopSignalNoted.
DeferredStop::~DeferredStop() { g_deferred = 0; }

void DieOfStopSignal() {
    AtomicFile::RemoveNamedTemporaries();
    // SIGTERM stands in when none was noted.
    ExitBySignal(g_noted != 0 ? static_cast<int>(g_noted) : SIGTERM);
}

}  // namespace cupolith
