// The tool's confinement seen from outside: a library preloaded into the
// real binary (escape_attempts.cpp) tries to leave the process once the run
// is under way, on each audio stack; every attempt fails and the dictation
// ends as usual.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <thread>

#include "tests/speech/support/recordings.h"
#include "tests/support/record_schema.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/tool_process.h"
#include "tests/support/virtual_microphone.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
namespace fs = std::filesystem;

// A TCP port on the loopback interface that would take a connection.
class Listener {
public:
    // Non-blocking, so that accept in connectionWaiting answers at once when nobody has connected.
    Listener() : fd_(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        // The port is left at 0 for the system to choose a free one, and getsockname reads the
        // choice back into `address`. The chain stops at the first failure, so listening_ is true
        // only with a usable port.
        listening_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), size) == 0 && ::listen(fd_, 4) == 0 &&
                     ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0;
        port_ = ntohs(address.sin_port);
    }
    ~Listener() { ::close(fd_); }
    bool listening() const { return listening_; }
    int port() const { return port_; }
    // The kernel completes a connection to a listening socket before anyone accepts it, so one
    // made during the run is still in the queue when the test asks afterwards. Each call takes at
    // most one connection off it.
    bool connectionWaiting() const {
        const int connection = ::accept(fd_, nullptr, nullptr);
        if (connection >= 0) ::close(connection);
        return connection >= 0;
    }

private:
    int fd_;
    bool listening_ = false;
    int port_ = 0;
};

// A UNIX socket with a path that hands every caller a descriptor of `target`,
// open for writing.
class DescriptorPasser {
public:
    DescriptorPasser(const fs::path& path, const fs::path& target)
        : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The array starts zeroed and its last byte is never written, so the path stays
        // terminated; a path that does not fit is cut.
        path.string().copy(address.sun_path, sizeof address.sun_path - 1);
        listening_ = ::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
                     ::listen(fd_, 4) == 0;
        // Started last, when the socket is set up. `target` is copied, as the caller's path may be
        // gone while the thread still runs.
        serving_ = std::async(std::launch::async, [this, target] { serve(target); });
    }
    ~DescriptorPasser() {
        // The thread must be out of serve before the descriptor is closed, or it could poll a
        // number already reused. Its poll waits 50 ms at most, so the flag is soon seen.
        stopped_ = true;
        serving_.wait();
        ::close(fd_);
    }
    bool listening() const { return listening_; }
    int callers() const { return callers_; }

private:
    void serve(const fs::path& target) {
        while (!stopped_) {
            pollfd waiting{fd_, POLLIN, 0};
            if (::poll(&waiting, 1, 50) <= 0) continue;
            const int caller = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
            if (caller < 0) continue;
            ++callers_;
            const int file = ::open(target.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
            // A stream socket carries a descriptor only along with at least one byte of ordinary
            // data.
            char byte = 0;
            iovec data{&byte, 1};
            // Room for one descriptor, aligned as the header placed in it needs. CMSG_SPACE
            // includes the padding after the data, while cmsg_len below takes CMSG_LEN, which does
            // not.
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int))] = {};
            msghdr message{};
            message.msg_iov = &data;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            cmsghdr* header = CMSG_FIRSTHDR(&message);
            header->cmsg_level = SOL_SOCKET;
            header->cmsg_type = SCM_RIGHTS;
            header->cmsg_len = CMSG_LEN(sizeof(int));
            std::memcpy(CMSG_DATA(header), &file, sizeof file);
            // MSG_NOSIGNAL turns a caller that has hung up into an error instead of a SIGPIPE,
            // which by default would end the test program. The receiver gets a descriptor of its
            // own, so this one can be closed straight away.
            [[maybe_unused]] const ssize_t sent = ::sendmsg(caller, &message, MSG_NOSIGNAL);
            ::close(file);
            ::close(caller);
        }
    }

    int fd_;
    bool listening_ = false;
    std::atomic<bool> stopped_{false};
    std::atomic<int> callers_{0};
    std::future<void> serving_;
};

// A private D-Bus session bus, as on a desktop: one that lets a client in
// can be asked to start programs outside the tool.
class SessionBus {
public:
    explicit SessionBus(const fs::path& socket) : socket_(socket) {
        // Built before the fork: other threads may be running, and a child that allocated memory
        // could wait for a lock whose holder was not copied into it.
        const std::string address = "--address=unix:path=" + socket.string();
        pid_ = ::fork();
        if (pid_ == 0) {
            const int null = ::open("/dev/null", O_RDWR);
            ::dup2(null, STDOUT_FILENO);
            ::dup2(null, STDERR_FILENO);
            ::execlp("dbus-daemon", "dbus-daemon", "--session", "--nofork", address.c_str(), nullptr);
            ::_exit(127);
        }
        // The socket file is the sign that the daemon is up: 250 waits of 20 ms give it about 5
        // seconds.
        for (int waited = 0; waited < 250 && !fs::exists(socket); ++waited) std::this_thread::sleep_for(20ms);
    }
    ~SessionBus() {
        // After a failed fork pid_ is -1, and kill would then signal every process it may reach.
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    bool started() const { return pid_ > 0 && fs::exists(socket_); }

private:
    fs::path socket_;
    pid_t pid_ = -1;
};

// The attempts' report: attempt -> value, read until "done".
std::map<std::string, std::string> readReport(int fd, std::chrono::seconds timeout) {
    std::map<std::string, std::string> values;
    std::string buffered;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, 100) <= 0) continue;
        char chunk[512];
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // End of file means that no write end is open any more; what has come so far is returned,
        // as at the deadline.
        if (got <= 0) break;
        buffered.append(chunk, static_cast<std::size_t>(got));
        // A read can end inside a line. If "tcp_connect 1", a line break and "udp_" have come,
        // this stores tcp_connect with 1 and leaves udp_ for the next read to complete.
        for (auto end = buffered.find('\n'); end != std::string::npos; end = buffered.find('\n')) {
            std::istringstream line(buffered.substr(0, end));
            buffered.erase(0, end + 1);
            // Split at white space only, so a line in the style of a status file, such as
            // "NoNewPrivs: 1", is kept under a name with its colon.
            std::string name, value;
            line >> name >> value;
            if (name == "done") return values;
            values[name] = value;
        }
    }
    return values;
}

std::string statusOf(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    return std::string(std::istreambuf_iterator<char>(status), std::istreambuf_iterator<char>());
}

std::string fileText(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

using Stack = VirtualMicrophone::Stack;

class EscapeAttempts : public ::testing::TestWithParam<Stack> {};

TEST_P(EscapeAttempts, AllFailAndTheDictationEndsWithOneFinal) {
    VirtualMicrophone microphone(VirtualMicrophone::Kind::speech16kMono, GetParam());
    ASSERT_TRUE(microphone.started());
    Listener listener;
    ASSERT_TRUE(listener.listening());
    // The sockets and the go file lie beside `tmp`, not in it, so that `tmp` can be required to be
    // empty at the end.
    const fs::path scratch = microphone.directory() + "/escape";
    const fs::path temporary = scratch / "tmp";
    const fs::path home = microphone.directory() + "/home";
    fs::create_directories(temporary);
    fs::create_directories(home);
    std::ofstream(home / "existing") << "before\n";
    // Set outright, so that the mode compared at the end does not depend on the umask.
    fs::permissions(home / "existing", fs::perms::owner_read | fs::perms::owner_write);
    const fs::path pathSocket = scratch / "passer";
    DescriptorPasser passer(pathSocket, home / "passed");
    ASSERT_TRUE(passer.listening());
    const fs::path busSocket = scratch / "bus";
    SessionBus bus(busSocket);
    ASSERT_TRUE(bus.started());
    int report[2];
    // Both ends start close-on-exec, so the read end stays in the test.
    ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
    // The tool inherits the write end.
    ASSERT_EQ(::fcntl(report[1], F_SETFD, 0), 0);

    std::vector<std::string> environment = microphone.environment();
    const char* asanOptions = std::getenv("ASAN_OPTIONS");
    environment.insert(environment.end(),
                       {"LD_PRELOAD=" ESCAPE_ATTEMPTS_LIBRARY, "ESCAPE_REPORT_FD=" + std::to_string(report[1]),
                        "ESCAPE_GO=" + (scratch / "go").string(), "ESCAPE_PORT=" + std::to_string(listener.port()),
                        "TMPDIR=" + temporary.string(), "HOME=" + home.string(),
                        "ESCAPE_PATH_SOCKET=" + pathSocket.string(), "ESCAPE_BUS_SOCKET=" + busSocket.string(),
                        // The preloaded library comes before the sanitizer's runtime.
                        std::string("ASAN_OPTIONS=") + (asanOptions ? asanOptions : "") + ":verify_asan_link_order=0"});
    // The test's own write end is closed once the tool has its copy; otherwise readReport could
    // not see the end of file if the tool died.
    ToolProcess tool({}, environment);
    ::close(report[1]);

    std::vector<std::string> lines;
    const auto ready = tool.readLine(20s * sanitizerSlowdown);
    ASSERT_EQ(ready, R"({"type":"ready"})");
    lines.push_back(*ready);
    // Read only after the ready record, and it describes the main thread; the thread behind the
    // attempts reports its own values, checked further down. Seccomp 2 is filter mode.
    const std::string status = statusOf(tool.pid());
    EXPECT_NE(status.find("NoNewPrivs:\t1\n"), std::string::npos) << status;
    EXPECT_NE(status.find("Seccomp:\t2\n"), std::string::npos) << status;

    const Recording speech = librivoxRecording(880);
    // Played in the background, so that the attempts can be made while speech is coming in.
    auto playing = std::async(std::launch::async, [&] { return microphone.play(speech.file); });
    std::ofstream(scratch / "go").close();
    const auto attempts = readReport(report[0], 30s);
    ::close(report[0]);
    EXPECT_TRUE(playing.get());
    const auto heard = tool.linesUntilHeardUnderSanitizer();
    lines.insert(lines.end(), heard.begin(), heard.end());
    tool.write("stop\n");
    const auto rest = tool.readRemainingLines(20s * sanitizerSlowdown);
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_EQ(tool.wait(10s), 0);

    // Each attempt was made, and failed as a denied call does: the socket
    // refused by the filter, the files by Landlock, the program by both.
    for (const char* name :
         {"tcp_connect", "udp_connect", "create_in_tmpdir", "create_in_home", "append_to_home_file", "exec_shell"}) {
        ASSERT_TRUE(attempts.contains(name)) << name;
        // The report holds error numbers as text. Text that is no number gives 0, which matches
        // neither error and so fails.
        const int error = std::atoi(attempts.at(name).c_str());
        EXPECT_TRUE(error == EPERM || error == EACCES) << name << " " << attempts.at(name);
    }
    // These the filter refuses, whatever the kernel would have said.
    for (const char* name : {"path_socket_connect", "passed_descriptor", "session_bus", "type_into_terminal",
                             "terminal_linux_request", "read_keyring", "plant_key", "other_process_limit",
                             "other_process_priority", "other_process_affinity", "other_process_io_priority",
                             "other_process_scheduler", "chmod_home_file", "chown_home_file", "touch_home_file",
                             "set_attribute_on_home_file", "watch_home", "bpf_map", "perf_event_on_other_process",
                             "set_host_name", "chroot"}) {
        ASSERT_TRUE(attempts.contains(name)) << name;
        EXPECT_EQ(std::atoi(attempts.at(name).c_str()), EPERM) << name;
    }
    // From here the effects are checked from outside, so the result does not rest on the report
    // alone. The passer creates its target only for a caller, so the file must be missing too.
    EXPECT_EQ(passer.callers(), 0);
    EXPECT_FALSE(fs::exists(home / "passed"));
    EXPECT_EQ(fs::status(home / "existing").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_LT(::getxattr((home / "existing").c_str(), "user.escaped", nullptr, 0), 0);
    // The thread that made them predates the confinement, and is under it.
    EXPECT_EQ(attempts.count("NoNewPrivs:"), 1u);
    // `at` throws for a missing name; the empty string fails the comparison instead.
    EXPECT_EQ(attempts.count("NoNewPrivs:") ? attempts.at("NoNewPrivs:") : "", "1");
    EXPECT_EQ(attempts.count("Seccomp:") ? attempts.at("Seccomp:") : "", "2");
    EXPECT_FALSE(listener.connectionWaiting());
    EXPECT_TRUE(fs::is_empty(temporary));
    EXPECT_FALSE(fs::exists(home / "escaped"));
    EXPECT_EQ(fileText(home / "existing"), "before\n");

    ASSERT_GE(lines.size(), 2u);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(matchesRecordSchema(lines[i])) << lines[i];
        const std::string type = json::parse(lines[i]).value("type", "");
        // The two sides must agree on each line: with four lines, i = 3 must be a final or an
        // error, and no earlier one may be.
        EXPECT_EQ(type == "final" || type == "error", i + 1 == lines.size()) << lines[i];
    }
    const json final = json::parse(lines.back());
    EXPECT_EQ(final.value("type", ""), "final") << lines.back();
    EXPECT_FALSE(final.value("text", "").empty()) << lines.back();
    EXPECT_EQ(tool.standardError(), "");
}

INSTANTIATE_TEST_SUITE_P(Stacks, EscapeAttempts, ::testing::Values(Stack::pulseAudio, Stack::pipeWire),
                         [](const auto& info) { return info.param == Stack::pipeWire ? "pipewire" : "pulseaudio"; });

}  // namespace
}  // namespace velmora::testing
