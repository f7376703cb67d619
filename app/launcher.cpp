// The command a host runs. It holds SIGTERM, SIGINT and SIGHUP back (blocks them)
// first thing, then replaces itself with the tool, which inherits the mask.
// The tool has many libraries to load before any of its own code can run;
// started this way, a stop signal that arrives meanwhile waits, and the tool
// reports it as a stop once its triggers are in place. Linked statically, so
// that only the kernel's exec comes before the signals are held.
//
// The tool is installed at ../libexec/velmora-speech/velmora-speech from this
// program's own folder, in the build folder as in an installed system. When it
// cannot be started (a broken installation) the exit status is 127, as for a
// command that is not found.
#include <climits>
#include <csignal>
#include <cstring>

#include <unistd.h>

int main(int, char** argv) {
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    sigprocmask(SIG_BLOCK, &stopSignals, nullptr);

    static constexpr char toolFromHere[] = "/../libexec/velmora-speech/velmora-speech";
    char tool[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", tool, sizeof tool);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof tool) _exit(127);
    char* folderEnd = static_cast<char*>(memrchr(tool, '/', static_cast<std::size_t>(length)));
    if (!folderEnd || static_cast<std::size_t>(folderEnd - tool) + sizeof toolFromHere > sizeof tool) _exit(127);
    std::memcpy(folderEnd, toolFromHere, sizeof toolFromHere);
    execv(tool, argv);
    _exit(127);
}
