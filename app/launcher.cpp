// The command a host runs. It holds SIGTERM, SIGINT and SIGHUP back (blocks them)
// first thing, then replaces itself with the tool, which inherits the mask.
// The tool has many libraries to load before any of its own code can run;
// started this way, a stop signal that arrives meanwhile waits, and the tool
// reports it as a stop once its triggers are in place. Linked statically, so
// that only the kernel's exec comes before the signals are held.
//
// The tool is installed at ../libexec/velmora-speech/velmora-speech from this
// program's own folder, in the build folder as in an installed system. When it
// cannot be started (a broken installation: the tool missing or not
// executable; or a hard stack limit too small for its libraries to load) the
// host still gets a terminal record, the one the tool writes when its model
// cannot be read: recognition is not available on this computer as
// installed, or as limited. Exit status 1, as after any error record.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>

#include <sys/resource.h>
#include <unistd.h>

#include "events/records.h"

namespace {

// The tool's libraries initialise themselves on the main thread's stack
// before any of its code runs, and a hard stack limit cannot be raised: below
// this much they overflow it, at random from run to run (measured: 18 KiB
// failed one run in ten), and the process dies without a word. (Below 16 KiB
// this program's own start-up fails now and then too.)
constexpr rlim_t smallestStartingStack = 32 << 10;

// The catalogue's texts need no JSON escapes.
[[noreturn]] void reportCannotStart() {
    char record[256] = R"({"type":"error","code":")";
    for (const char* part : {velmora::codes::onDeviceUnavailable, R"(","message":")",
                             velmora::messages::recognizerUnavailable, "\"}\n"}) {
        std::strncat(record, part, sizeof record - std::strlen(record) - 1);
    }
    const char* data = record;
    std::size_t left = std::strlen(record);
    while (left > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    _exit(1);
}

}  // namespace

int main(int, char** argv) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    // The tool's stack at its start is sized by the soft limit: one too
    // small is raised as far as it needs (the tool raises it further itself).
    rlimit stack{};
    if (getrlimit(RLIMIT_STACK, &stack) == 0 && stack.rlim_cur != RLIM_INFINITY &&
        stack.rlim_cur < smallestStartingStack) {
        if (stack.rlim_max != RLIM_INFINITY && stack.rlim_max < smallestStartingStack) reportCannotStart();
        stack.rlim_cur = smallestStartingStack;
        if (setrlimit(RLIMIT_STACK, &stack) != 0) reportCannotStart();
    }

    static constexpr char toolFromHere[] = "/../libexec/velmora-speech/velmora-speech";
    char tool[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", tool, sizeof tool);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof tool) reportCannotStart();
    char* folderEnd = static_cast<char*>(memrchr(tool, '/', static_cast<std::size_t>(length)));
    if (!folderEnd || static_cast<std::size_t>(folderEnd - tool) + sizeof toolFromHere > sizeof tool) {
        reportCannotStart();
    }
    std::memcpy(folderEnd, toolFromHere, sizeof toolFromHere);
    execv(tool, argv);
    reportCannotStart();
}
