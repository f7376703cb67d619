/*
 * Raises two separate sizes: the soft limit that the main thread's stack grows under, then the C
 * library's default for new threads.
 */
#include "platform/system/stack_room.h"

#include <algorithm>

#include <pthread.h>
#include <sys/resource.h>

namespace velmora {

void makeStackRoom() {
    rlimit stack{};
    if (::getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY && stack.rlim_cur < neededStack) {
        // A soft limit cannot exceed the hard one: with 4 MiB as the hard limit, this asks for 4
        // MiB.
        stack.rlim_cur = std::min<rlim_t>(neededStack, stack.rlim_max);
        // The limit stays as it was when the hard one is lower still.
        [[maybe_unused]] const int raised = ::setrlimit(RLIMIT_STACK, &stack);
    }
    pthread_attr_t defaults;
    if (::pthread_getattr_default_np(&defaults) != 0) return;
    std::size_t size = 0;
    if (::pthread_attr_getstacksize(&defaults, &size) == 0 && size < neededStack &&
        ::pthread_attr_setstacksize(&defaults, neededStack) == 0) {
        [[maybe_unused]] const int set = ::pthread_setattr_default_np(&defaults);
    }
    ::pthread_attr_destroy(&defaults);
}

}  // namespace velmora
