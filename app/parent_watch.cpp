#include "app/parent_watch.h"

#include <memory>

#include <unistd.h>

namespace velmora {

void watchParent(MainQueue& queue, pid_t parent, std::chrono::milliseconds interval, Work requestStop) {
    // Process-wide, never destroyed, like the run it watches over.
    static auto* timer = new std::unique_ptr<RepeatingTimer>();
    *timer = queue.startRepeatingTimer(interval, interval, [parent, requestStop = std::move(requestStop)] {
        if (::getppid() == parent) return;
        (*timer)->cancel();
        requestStop();
    });
}

}  // namespace velmora
