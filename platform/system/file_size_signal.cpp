#include "platform/system/file_size_signal.h"

#include <csignal>

namespace velmora {

void ignoreFileSizeSignal() {
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    // Fails only for an invalid signal number; SIGXFSZ is valid on Linux.
    [[maybe_unused]] const int result = ::sigaction(SIGXFSZ, &ignored, nullptr);
}

}  // namespace velmora
