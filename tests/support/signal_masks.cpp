/*
 * Takes a snapshot of the kernel's status text for a process and picks two hexadecimal masks out
 * of it.
 */
#include "tests/support/signal_masks.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string>

namespace velmora::testing {

std::optional<SignalMasks> signalMasksOf(pid_t pid) {
    const std::string path = "/proc/" + std::to_string(pid) + "/status";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    char text[4096];
    // Leaves one byte for the terminator that strstr needs.
    const ssize_t length = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (length <= 0) return std::nullopt;
    text[length] = '\0';
    const char* blocked = std::strstr(text, "SigBlk:");
    const char* caught = std::strstr(text, "SigCgt:");
    if (!blocked || !caught) return std::nullopt;
    // Both labels are 7 characters long; strtoull skips the tab after them and stops at the line's
    // end.
    return SignalMasks{std::strtoull(blocked + 7, nullptr, 16), std::strtoull(caught + 7, nullptr, 16)};
}

unsigned long long stopSignalBits() {
    // Signal n is bit n - 1: SIGTERM (15) gives 0x4000, SIGINT (2) 0x2 and SIGHUP (1) 0x1,
    // together 0x4003.
    return (1ull << (SIGTERM - 1)) | (1ull << (SIGINT - 1)) | (1ull << (SIGHUP - 1));
}

}  // namespace velmora::testing
