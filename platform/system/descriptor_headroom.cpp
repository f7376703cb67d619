/*
 * Proves the headroom by holding the full number of eventfds open at the same time, then closes
 * them all before it returns or throws, so the check itself uses up no descriptor.
 */
#include "platform/system/descriptor_headroom.h"

#include <cerrno>
#include <system_error>
#include <vector>

#include <sys/eventfd.h>
#include <unistd.h>

namespace velmora {

void requireFreeDescriptors(int count) {
    std::vector<int> taken;
    taken.reserve(static_cast<std::size_t>(count));
    int error = 0;
    while (static_cast<int>(taken.size()) < count) {
        const int fd = ::eventfd(0, EFD_CLOEXEC);
        if (fd < 0) {
            // Saved at once, since the close calls below may overwrite errno.
            error = errno;
            break;
        }
        taken.push_back(fd);
    }
    for (const int fd : taken) ::close(fd);
    if (error != 0) throw std::system_error(error, std::generic_category(), "too few free descriptors");
}

}  // namespace velmora
