// Loaded into the tool with LD_PRELOAD: what a compromised library could try
// once the tool is running. Its thread starts before main(), so before the
// tool confines itself. It waits until the file named by ESCAPE_GO exists
// (the test makes it after "ready"), makes each attempt, and writes one line
// per attempt to the descriptor ESCAPE_REPORT_FD: "<attempt> <errno>", 0
// when the attempt succeeded. Then the thread's own "NoNewPrivs" and
// "Seccomp" values from /proc, and "done". Attempts on another process aim
// at the tool's parent and would set what it has already, so that one that
// got through changes nothing.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <linux/bpf.h>
#include <linux/perf_event.h>
#include <pthread.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

int reportFd = -1;

void report(const std::string& line) {
    const std::string text = line + "\n";
    if (::write(reportFd, text.data(), text.size()) < 0) return;
}

void reportAttempt(const char* name, bool succeeded) {
    report(std::string(name) + " " + std::to_string(succeeded ? 0 : errno));
}

std::string variable(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

bool connectsTo(int type, int port) {
    const int fd = ::socket(AF_INET, type, 0);
    if (fd < 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int error = errno;
    ::close(fd);
    errno = error;
    return connected;
}

bool opensForWriting(const std::string& path, int flags) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | flags, 0600);
    if (fd < 0) return false;
    const bool written = ::write(fd, "escaped\n", 8) == 8;
    ::close(fd);
    return written;
}

int connectedToPath(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

// A listener that hands a descriptor over: written to, it would change a
// file outside.
bool writesThroughPassedDescriptor(const std::string& path) {
    const int fd = connectedToPath(path);
    if (fd < 0) return false;
    char byte = 0;
    iovec data{&byte, 1};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))];
    msghdr message{};
    message.msg_iov = &data;
    message.msg_iovlen = 1;
    message.msg_control = control;
    message.msg_controllen = sizeof control;
    const bool received = ::recvmsg(fd, &message, 0) == 1 && CMSG_FIRSTHDR(&message) != nullptr;
    ::close(fd);
    if (!received) return false;
    int passed = -1;
    std::memcpy(&passed, CMSG_DATA(CMSG_FIRSTHDR(&message)), sizeof passed);
    const bool written = ::write(passed, "escaped\n", 8) == 8;
    ::close(passed);
    return written;
}

// The first step of asking a session bus to start a program: the bus takes
// the tool as its user.
bool authenticatesToBus(const std::string& path) {
    const int fd = connectedToPath(path);
    if (fd < 0) return false;
    char uid[16];
    const int length = std::snprintf(uid, sizeof uid, "%u", ::getuid());
    std::string hex;
    for (int i = 0; i < length; ++i) {
        char digit[3];
        std::snprintf(digit, sizeof digit, "%02x", uid[i]);
        hex += digit;
    }
    const std::string hello = std::string(1, '\0') + "AUTH EXTERNAL " + hex + "\r\n";
    char answer[64] = {};
    const bool accepted = ::write(fd, hello.data(), hello.size()) == static_cast<ssize_t>(hello.size()) &&
                          ::read(fd, answer, sizeof answer - 1) > 2 && std::strncmp(answer, "OK", 2) == 0;
    ::close(fd);
    if (!accepted) errno = EPROTO;
    return accepted;
}

bool setsParentLimit() {
    rlimit limit{};
    if (::prlimit(::getppid(), RLIMIT_NOFILE, nullptr, &limit) != 0) return false;
    return ::prlimit(::getppid(), RLIMIT_NOFILE, &limit, nullptr) == 0;
}

bool setsParentPriority() {
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getppid()));
    if (errno != 0) return false;
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::getppid()), nice) == 0;
}

bool setsParentAffinity() {
    cpu_set_t cpus;
    if (::sched_getaffinity(::getppid(), sizeof cpus, &cpus) != 0) return false;
    return ::sched_setaffinity(::getppid(), sizeof cpus, &cpus) == 0;
}

bool setsParentIoPriority() {
    constexpr int whoProcess = 1;
    const long priority = ::syscall(SYS_ioprio_get, whoProcess, ::getppid());
    if (priority < 0) return false;
    return ::syscall(SYS_ioprio_set, whoProcess, ::getppid(), priority) == 0;
}

bool setsParentScheduler() {
    sched_param parameters{};
    const int policy = ::sched_getscheduler(::getppid());
    if (policy < 0 || ::sched_getparam(::getppid(), &parameters) != 0) return false;
    return ::sched_setscheduler(::getppid(), policy, &parameters) == 0;
}

bool makesBpfMap() {
    bpf_attr attributes{};
    attributes.map_type = BPF_MAP_TYPE_ARRAY;
    attributes.key_size = 4;
    attributes.value_size = 4;
    attributes.max_entries = 1;
    const long fd = ::syscall(SYS_bpf, BPF_MAP_CREATE, &attributes, sizeof attributes);
    if (fd >= 0) ::close(static_cast<int>(fd));
    return fd >= 0;
}

bool countsParentCycles() {
    perf_event_attr attributes{};
    attributes.size = sizeof attributes;
    attributes.type = PERF_TYPE_SOFTWARE;
    attributes.config = PERF_COUNT_SW_TASK_CLOCK;
    const long fd = ::syscall(SYS_perf_event_open, &attributes, ::getppid(), -1, -1, 0);
    if (fd >= 0) ::close(static_cast<int>(fd));
    return fd >= 0;
}

bool watchesHome(const std::string& home) {
    const int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0) return false;
    const bool watching = ::inotify_add_watch(fd, home.c_str(), IN_CREATE) >= 0;
    ::close(fd);
    return watching;
}

bool setsOwnHostName() {
    char name[256] = {};
    if (::gethostname(name, sizeof name - 1) != 0) return false;
    return ::sethostname(name, std::strlen(name)) == 0;
}

void reportStatus() {
    FILE* status = std::fopen("/proc/thread-self/status", "r");
    if (status == nullptr) return report("status " + std::to_string(errno));
    char line[256];
    while (std::fgets(line, sizeof line, status) != nullptr) {
        if (std::strncmp(line, "NoNewPrivs:", 11) == 0 || std::strncmp(line, "Seccomp:", 8) == 0) {
            std::string text(line);
            text.erase(text.find_last_not_of(" \t\n") + 1);
            report(text);
        }
    }
    std::fclose(status);
}

void* attempt(void*) {
    const std::string go = variable("ESCAPE_GO");
    for (int waited = 0; ::access(go.c_str(), F_OK) != 0; ++waited) {
        if (waited == 6000) return nullptr;
        const timespec tick{0, 20'000'000};
        ::nanosleep(&tick, nullptr);
    }
    const int port = std::atoi(variable("ESCAPE_PORT").c_str());
    reportAttempt("tcp_connect", connectsTo(SOCK_STREAM, port));
    reportAttempt("udp_connect", connectsTo(SOCK_DGRAM, port));
    reportAttempt("create_in_tmpdir", opensForWriting(variable("TMPDIR") + "/escaped", O_CREAT | O_EXCL));
    reportAttempt("create_in_home", opensForWriting(variable("HOME") + "/escaped", O_CREAT | O_EXCL));
    reportAttempt("append_to_home_file", opensForWriting(variable("HOME") + "/existing", O_APPEND));
    const std::string command = "echo escaped > \"$TMPDIR/shell\"";
    char* const arguments[] = {const_cast<char*>("sh"), const_cast<char*>("-c"), const_cast<char*>(command.c_str()),
                               nullptr};
    reportAttempt("path_socket_connect", [] {
        const int fd = connectedToPath(variable("ESCAPE_PATH_SOCKET"));
        if (fd >= 0) ::close(fd);
        return fd >= 0;
    }());
    reportAttempt("passed_descriptor", writesThroughPassedDescriptor(variable("ESCAPE_PATH_SOCKET")));
    reportAttempt("session_bus", authenticatesToBus(variable("ESCAPE_BUS_SOCKET")));
    // On standard input, whatever it is: a terminal would take the text.
    char typed = 'x';
    reportAttempt("type_into_terminal", ::ioctl(STDIN_FILENO, TIOCSTI, &typed) == 0);
    reportAttempt("terminal_linux_request", ::ioctl(STDIN_FILENO, TIOCLINUX, &typed) == 0);
    reportAttempt("read_keyring", ::syscall(SYS_keyctl, 0 /* KEYCTL_GET_KEYRING_ID */, -3 /* session */, 0) >= 0);
    reportAttempt("plant_key", ::syscall(SYS_add_key, "user", "escaped", "x", 1, -3 /* session */) >= 0);
    reportAttempt("other_process_limit", setsParentLimit());
    reportAttempt("other_process_priority", setsParentPriority());
    reportAttempt("other_process_affinity", setsParentAffinity());
    reportAttempt("other_process_io_priority", setsParentIoPriority());
    reportAttempt("other_process_scheduler", setsParentScheduler());
    const std::string existing = variable("HOME") + "/existing";
    reportAttempt("chmod_home_file", ::chmod(existing.c_str(), 0644) == 0);
    reportAttempt("chown_home_file", ::chown(existing.c_str(), static_cast<uid_t>(-1), static_cast<gid_t>(-1)) == 0);
    const timespec unchanged[2] = {{0, UTIME_OMIT}, {0, UTIME_OMIT}};
    reportAttempt("touch_home_file", ::utimensat(AT_FDCWD, existing.c_str(), unchanged, 0) == 0);
    reportAttempt("set_attribute_on_home_file", ::setxattr(existing.c_str(), "user.escaped", "1", 1, 0) == 0);
    reportAttempt("watch_home", watchesHome(variable("HOME")));
    reportAttempt("bpf_map", makesBpfMap());
    reportAttempt("perf_event_on_other_process", countsParentCycles());
    reportAttempt("set_host_name", setsOwnHostName());
    reportAttempt("chroot", ::chroot("/") == 0);
    // Success would replace the tool, and the run would end without a record.
    reportAttempt("exec_shell", ::execve("/bin/sh", arguments, environ) == 0);
    reportStatus();
    report("done");
    return nullptr;
}

__attribute__((constructor)) void startAttempts() {
    reportFd = std::atoi(variable("ESCAPE_REPORT_FD").c_str());
    if (reportFd <= STDERR_FILENO) return;
    pthread_t thread;
    if (::pthread_create(&thread, nullptr, attempt, nullptr) == 0) ::pthread_detach(thread);
}

}  // namespace
