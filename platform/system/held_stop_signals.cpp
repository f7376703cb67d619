#include "platform/system/held_stop_signals.h"

#include <pthread.h>
#include <signal.h>

namespace velmora {
namespace {

sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

void holdStopSignals(int, char**, char**) {
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
}

// The executable's pre-initialisation functions run right after the loader
// has mapped and relocated every library, before any of them initialises.
[[gnu::section(".preinit_array"), gnu::used]] void (*const holdAtStart)(int, char**, char**) = holdStopSignals;

}  // namespace

void releaseStopSignals() {
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
}

}  // namespace velmora
