#pragma once

#include <optional>

#include <sys/types.h>

namespace velmora::testing {

// The signal masks of a process's main thread, from /proc: which signals it
// blocks and which it catches (bit n - 1 for signal n). Read with plain system
// calls, so it can be looked at as often as possible.
struct SignalMasks {
    unsigned long long blocked = 0;
    unsigned long long caught = 0;
};

// Nothing once the process is gone.
std::optional<SignalMasks> signalMasksOf(pid_t pid);

// SIGTERM, SIGINT and SIGHUP, the stop signals.
unsigned long long stopSignalBits();

}  // namespace velmora::testing
