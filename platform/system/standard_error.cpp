/*
 * Replaces descriptor 2 with /dev/null, after giving a sanitizer its own copy of the original.
 */
#include "platform/system/standard_error.h"

#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#include <cstdint>

#include <sanitizer/common_interface_defs.h>
#endif

namespace velmora {

namespace {

void keepSanitizerReports() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The lowest number allowed is 3, so the copy cannot land on a standard descriptor.
    const int kept = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    if (kept >= 0) __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(kept)));
#endif
}

}  // namespace

void discardStandardError() {
    keepSanitizerReports();
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    // If descriptor 2 was closed at the start, open may return 2 itself; closing it then would
    // undo the work.
    if (null != STDERR_FILENO) {
        // dup2 keeps the copy open across exec; the tool never executes.
        [[maybe_unused]] const int result = ::dup2(null, STDERR_FILENO);
        ::close(null);
    }
}

}  // namespace velmora
