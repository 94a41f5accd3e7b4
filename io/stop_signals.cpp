/*
 * Ends the process on a stop signal, or only notes the signal while a DeferredStop lives. The
 * handler and the deferring code share two sig_atomic_t variables, a nesting depth and the first
 * signal noted. Both ways out remove the named temporaries before ExitBySignal.
 */
#include "io/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <cstdlib>

#include "io/temporary_file.h"

namespace cupolith {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t g_deferred = 0;
volatile std::sig_atomic_t g_noted = 0;

// Async-signal-safe throughout: unlinkat, sigaction, sigprocmask, raise.
void OnStopSignal(int signal) {
    if (g_deferred != 0) {
        if (g_noted == 0) g_noted = signal;
        return;
    }
    RemoveNamedTemporaries();
    ExitBySignal(signal);
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    // No SA_RESTART: a wait the signal interrupts returns, and a deferred
    // step sees the stop at once.
    sigemptyset(&action.sa_mask);
    // The four signals block one another while the handler runs, so a second one cannot interrupt
    // it on the same thread.
    for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

DeferredStop::DeferredStop() {
    if (g_deferred == 0) g_noted = 0;
    g_deferred = g_deferred + 1;
}

// Ends nothing by itself: the step has to ask StopSignalNoted and call DieOfStopSignal.
DeferredStop::~DeferredStop() { g_deferred = g_deferred - 1; }

int StopSignalNoted() { return g_noted; }

void DieOfStopSignal() {
    RemoveNamedTemporaries();
    ExitBySignal(g_noted != 0 ? static_cast<int>(g_noted) : SIGTERM);
}

void ExitBySignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    // Inside the handler the signal is blocked, and without this the raise would only leave it
    // pending.
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace cupolith
