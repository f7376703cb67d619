#pragma once

#include <chrono>

#include <sys/types.h>

#include "platform/main_queue.h"

namespace velmora {

// How often the main queue looks whether the host is still there.
inline constexpr std::chrono::milliseconds parentCheckInterval{500};

// Submits one stop request once the process that started us (`parent`) is
// gone, so an orphaned run never holds the microphone. The sign is our being
// re-parented, which happens when the whole parent process has ended, not
// when only the thread that started us has.
void watchParent(MainQueue& queue, pid_t parent, Work requestStop);

}  // namespace velmora
