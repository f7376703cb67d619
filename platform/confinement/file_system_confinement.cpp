#include "platform/confinement/file_system_confinement.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <semaphore.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace velmora {

namespace {

// Rights and fields of ABIs newer than the kernel headers Debian 12 ships.
constexpr std::uint64_t fsTruncate = 1ULL << 14;  // ABI 3
constexpr std::uint64_t fsIoctlDevice = 1ULL << 15;  // ABI 5
constexpr std::uint64_t netBindTcp = 1ULL << 0;  // ABI 4
constexpr std::uint64_t netConnectTcp = 1ULL << 1;
constexpr std::uint64_t scopeAbstractUnixSocket = 1ULL << 0;  // ABI 6
constexpr std::uint64_t scopeSignal = 1ULL << 1;

struct RulesetAttributes {
    std::uint64_t handledAccessFs;
    std::uint64_t handledAccessNet;
    std::uint64_t scoped;
};

// The size the kernel of `abi` knows: a larger one with fields it does not
// know is refused.
std::size_t attributesSize(int abi) {
    if (abi >= 6) return sizeof(RulesetAttributes);
    if (abi >= 4) return 2 * sizeof(std::uint64_t);
    return sizeof(std::uint64_t);
}

std::uint64_t fileSystemRights(int abi) {
    std::uint64_t rights = (LANDLOCK_ACCESS_FS_MAKE_SYM << 1) - 1;
    if (abi >= 2) rights |= LANDLOCK_ACCESS_FS_REFER;
    if (abi >= 3) rights |= fsTruncate;
    if (abi >= 5) rights |= fsIoctlDevice;
    return rights;
}

int landlockAbi() {
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

// Read rights below `path`; a path that does not exist adds nothing.
bool allowReading(int ruleset, const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR || errno == EACCES;
    struct stat status {};
    bool added = ::fstat(fd, &status) == 0;
    if (added) {
        landlock_path_beneath_attr rule{};
        rule.allowed_access = LANDLOCK_ACCESS_FS_READ_FILE;
        if (S_ISDIR(status.st_mode)) rule.allowed_access |= LANDLOCK_ACCESS_FS_READ_DIR;
        rule.parent_fd = fd;
        added = ::syscall(SYS_landlock_add_rule, ruleset, LANDLOCK_RULE_PATH_BENEATH, &rule, 0) == 0;
    }
    ::close(fd);
    return added;
}

// --- Threads already running: each restricts itself in a signal handler.
// The confining thread sets sharedRuleset before it sends the first signal;
// handlers only read it, set threadFailed, and post restrictedThreads, on
// which the confining thread waits for one thread at a time.
int sharedRuleset = -1;
sem_t restrictedThreads;
volatile sig_atomic_t threadFailed = 0;

void restrictThisThread(int) {
    const int savedErrno = errno;
    if (::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 ||
        ::syscall(SYS_landlock_restrict_self, sharedRuleset, 0) != 0) {
        threadFailed = 1;
    }
    ::sem_post(&restrictedThreads);
    errno = savedErrno;
}

// None when the task list cannot be read.
std::optional<std::set<pid_t>> otherThreads() {
    std::set<pid_t> threads;
    DIR* tasks = ::opendir("/proc/self/task");
    if (tasks == nullptr) return std::nullopt;
    const pid_t self = ::gettid();
    while (const dirent* entry = ::readdir(tasks)) {
        const pid_t thread = static_cast<pid_t>(std::atol(entry->d_name));
        if (thread > 0 && thread != self) threads.insert(thread);
    }
    ::closedir(tasks);
    return threads;
}

bool acknowledged() {
    timespec deadline{};
    ::clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += 2;
    while (::sem_clockwait(&restrictedThreads, CLOCK_MONOTONIC, &deadline) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

struct OtherThreads {
    bool reached = false;      // every thread was asked (the task list read, each signalled)
    bool everyThread = false;  // and each restricted itself
};

// Threads started meanwhile by a thread not yet restricted are found by the
// next look at the task list. A thread that blocks the signal for good (a
// sanitizer's own), or does not answer within the wait, is not confined. One
// that blocks it for a moment, as a new thread does while the C library sets
// it up, takes it when it unblocks: its mask is never a reason to skip it.
OtherThreads restrictOtherThreads(int ruleset) {
    sharedRuleset = ruleset;
    if (::sem_init(&restrictedThreads, 0, 0) != 0) return {};
    struct sigaction action {};
    action.sa_handler = restrictThisThread;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    if (::sigaction(SIGRTMIN, &action, nullptr) != 0) return {};

    std::set<pid_t> done;
    bool everyThread = true;
    for (bool found = true; found;) {
        found = false;
        const auto threads = otherThreads();
        if (!threads) return {};
        for (const pid_t thread : *threads) {
            if (!done.insert(thread).second) continue;
            found = true;
            if (::syscall(SYS_tgkill, ::getpid(), thread, SIGRTMIN) != 0) {
                if (errno != ESRCH) return {};
                continue;
            }
            if (!acknowledged()) everyThread = false;
        }
    }
    return {true, everyThread && threadFailed == 0};
}

}  // namespace

FileSystemConfinement restrictFileSystem(const ConfinementPolicy& policy) {
    FileSystemConfinement confinement;
    confinement.abi = landlockAbi();
    if (confinement.abi == 0 || !policy.validate()) return confinement;

    RulesetAttributes attributes{fileSystemRights(confinement.abi), 0, 0};
    if (confinement.abi >= 4) attributes.handledAccessNet = netBindTcp | netConnectTcp;
    if (confinement.abi >= 6) attributes.scoped = scopeAbstractUnixSocket | scopeSignal;
    const int ruleset = static_cast<int>(
        ::syscall(SYS_landlock_create_ruleset, &attributes, attributesSize(confinement.abi), 0));
    if (ruleset < 0) return confinement;

    bool ready = true;
    for (const auto& path : policy.readable) ready = ready && allowReading(ruleset, path);
    // The others first, while this thread is still free to signal them.
    const OtherThreads others = ready ? restrictOtherThreads(ruleset) : OtherThreads{};
    // This thread restricts itself even when some other thread could not
    // be reached; `files` then stays false and the process does not go on.
    if (ready && ::syscall(SYS_landlock_restrict_self, ruleset, 0) == 0 && others.reached) {
        confinement.files = true;
        confinement.network = confinement.abi >= 4;
        confinement.scoped = confinement.abi >= 6;
        confinement.everyThread = others.everyThread;
    }
    // The handler may still run on a thread that unblocks the signal later.
    if (confinement.everyThread) ::close(ruleset);
    return confinement;
}

}  // namespace velmora
