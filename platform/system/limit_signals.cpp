#include "platform/system/limit_signals.h"

#include <csignal>
#include <initializer_list>

namespace velmora {

void ignoreLimitSignals() {
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    // Fails only for an invalid signal number; both are valid on Linux.
    for (const int signal : {SIGXFSZ, SIGXCPU}) {
        [[maybe_unused]] const int result = ::sigaction(signal, &ignored, nullptr);
    }
}

}  // namespace velmora
