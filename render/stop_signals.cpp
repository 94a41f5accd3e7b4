/*
 * Swaps the process's handlers for one that records the first signal, and later restores them. The
 * record and the saved actions are globals, so only one object may live at a time.
 */
#include "render/stop_signals.h"

#include <signal.h>

#include <csignal>
#include <cstdlib>
#include <iterator>

namespace cupolith {

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// A volatile sig_atomic_t is what a handler may portably write.
volatile std::sig_atomic_t g_caught = 0;
struct sigaction g_previous[std::size(kStopSignals)];

void OnStopSignal(int signal) {
    if (g_caught == 0) {
        g_caught = signal;
    }
}

}  // namespace

RenderStopSignals::RenderStopSignals() {
    // Cleared before the handlers go in, so that a signal arriving at once is not lost.
    g_caught = 0;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &action, &g_previous[i]);
    }
}

RenderStopSignals::~RenderStopSignals() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) {
        sigaction(kStopSignals[i], &g_previous[i], nullptr);
    }
}

int RenderStopSignals::Caught() const { return g_caught; }

void ExitBySignal(int signal) {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
    // A blocked signal would only stay pending after raise, so it is unblocked first.
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace cupolith
