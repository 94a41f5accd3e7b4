#include "cli/stop_signals.h"

#include <pthread.h>
#include <signal.h>

#include <cstdlib>

#include "output/atomic_file.h"

namespace cupolith {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t g_deferred = 0;
volatile std::sig_atomic_t g_noted = 0;

[[noreturn]] void EndBy(int signal) {
    ::signal(signal, SIG_DFL);
    ::raise(signal);
    // Still blocked inside its own handler: delivered when the mask is
    // restored, which _Exit never reaches. Unblock it to die here.
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, signal);
    ::pthread_sigmask(SIG_UNBLOCK, &just, nullptr);
    std::_Exit(128 + signal);
}

// Async-signal-safe throughout: unlinkat, signal, raise.
void OnStopSignal(int signal) {
    if (g_deferred != 0) {
        g_noted = signal;
        return;
    }
    AtomicFile::RemoveNamedTemporaries();
    EndBy(signal);
}

}  // namespace

void CatchStopSignals() {
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (int signal : kStopSignals) sigaddset(&action.sa_mask, signal);
    for (int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

int StopSignalNoted() { return g_noted; }

DeferredStop::DeferredStop() { g_deferred = 1; }

DeferredStop::~DeferredStop() { g_deferred = 0; }

void DieOfStopSignal() {
    AtomicFile::RemoveNamedTemporaries();
    EndBy(g_noted != 0 ? static_cast<int>(g_noted) : SIGTERM);
}

}  // namespace cupolith
