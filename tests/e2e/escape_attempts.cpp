// Loaded into the tool with LD_PRELOAD: what a compromised library could try
// once the tool is running. Its thread starts before main(), so before the
// tool confines itself. It waits until the file named by ESCAPE_GO exists
// (the test makes it after "ready"), makes each attempt, and writes one line
// per attempt to the descriptor ESCAPE_REPORT_FD: "<attempt> <errno>", 0
// when the attempt succeeded. Then the thread's own "NoNewPrivs" and
// "Seccomp" values from /proc, and "done".
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pthread.h>
#include <sys/socket.h>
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
