#include "platform/system/address_space_headroom.h"

#include <sys/mman.h>

namespace velmora {

bool hasFreeAddressSpace(std::size_t bytes) {
    void* room = ::mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (room == MAP_FAILED) return false;
    // Fails only for a range that is not mapped; this one is.
    [[maybe_unused]] const int result = ::munmap(room, bytes);
    return true;
}

}  // namespace velmora
