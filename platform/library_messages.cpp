/*
 * Points the C `stderr` variable at a stream whose writer claims every byte as written and keeps
 * none.
 */
#include "platform/library_messages.h"

#include <cstdio>

namespace velmora {

void silenceLibraryMessages() {
    cookie_io_functions_t discard{};
    discard.write = [](void*, const char*, std::size_t size) -> ssize_t { return static_cast<ssize_t>(size); };
    if (FILE* nowhere = ::fopencookie(nullptr, "w", discard)) stderr = nowhere;
}

}  // namespace velmora
