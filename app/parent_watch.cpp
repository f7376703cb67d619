#include "app/parent_watch.h"

#include <memory>

#include <unistd.h>

namespace velmora {

void watchParent(MainQueue& queue, pid_t parent, Work requestStop) {
    // Process-wide, never destroyed, like the run it watches over.
    static auto* timer = new std::unique_ptr<RepeatingTimer>();
    *timer = queue.startRepeatingTimer(parentCheckInterval, parentCheckInterval,
                                       [parent, requestStop = std::move(requestStop)] {
                                           if (::getppid() == parent) return;
                                           (*timer)->cancel();
                                           requestStop();
                                       });
}

}  // namespace velmora
