#include "platform/held_stop_signals.h"

#include <pthread.h>
#include <signal.h>

namespace velmora {
namespace {

// Plain data: set in the pre-initialisation, before any constructor runs.
sigset_t startingMask;

void holdStopSignals(int, char**, char**) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, &startingMask);
}

// The executable's pre-initialisation functions run right after the loader
// has mapped and relocated every library, before any of them initialises.
[[gnu::section(".preinit_array"), gnu::used]] void (*const holdAtStart)(int, char**, char**) = holdStopSignals;

}  // namespace

void releaseStopSignals() { pthread_sigmask(SIG_SETMASK, &startingMask, nullptr); }

}  // namespace velmora
