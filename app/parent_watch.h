#pragma once

#include <chrono>

#include <sys/types.h>

#include "dictation/ports/main_queue.h"

namespace velmora {

// Submits one stop request once the process that started us (`parent`) is
// gone, looking every `interval`, so an orphaned run never holds the
// microphone. The sign is our being
// re-parented, which happens when the whole parent process has ended, not
// when only the thread that started us has.
void watchParent(MainQueue& queue, pid_t parent, std::chrono::milliseconds interval, Work requestStop);

}  // namespace velmora
