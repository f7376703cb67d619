/*
 * Runs a table of system calls inside a child process that confines itself, and compares each
 * result with the errno expected. The parent prepares the folders and an abstract socket outside
 * the confinement. The child prints one line per attempt and thread, and the parent builds the
 * same lines from the table, adjusted to the Landlock version of the running kernel. A small
 * second test covers the check of the policy's paths.
 */
#include "platform/confinement/process_confinement.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iostream>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <linux/landlock.h>
#include <sched.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/child_run.h"

namespace velmora::testing {
namespace {

namespace fs = std::filesystem;

// A scratch folder the confined child may read, and one it may not.
class Folders {
public:
    Folders() {
        // An array and not a literal, because mkdtemp writes the final name into it.
        char pattern[] = "/tmp/velmora-confinement-XXXXXX";
        root_ = ::mkdtemp(pattern);
        fs::create_directories(readable());
        fs::create_directories(hidden());
        std::ofstream(readable() / "file") << "readable\n";
        std::ofstream(hidden() / "file") << "hidden\n";
    }
    ~Folders() { fs::remove_all(root_); }
    fs::path readable() const { return root_ / "readable"; }
    fs::path hidden() const { return root_ / "hidden"; }

private:
    fs::path root_;
};

// 0 when the call succeeded, else its errno.
int outcome(bool succeeded) { return succeeded ? 0 : errno; }

int opens(const fs::path& path, int flags) {
    const int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0600);
    // Closes only after a success, so the errno of a failed open is still untouched when outcome
    // reads it.
    if (fd >= 0) ::close(fd);
    return outcome(fd >= 0);
}

int makesSocket(int family) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd >= 0) ::close(fd);
    return outcome(fd >= 0);
}

int connectsToAbstract(const std::string& name) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return errno;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // An abstract name starts after a zero byte and has no terminator, so the length passed to
    // connect sets its end. With a pid of 1234 the name has 29 characters, and the length is 2 + 1
    // + 29 = 32. The listener has to bind with the same length to be found.
    name.copy(address.sun_path + 1, name.size());
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address),
                                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())) == 0;
    // Read before the close, which could overwrite errno.
    const int result = outcome(connected);
    ::close(fd);
    return result;
}

struct Attempt {
    const char* name;
    std::function<int(const Folders&)> make;
    int expected;  // errno, 0 when allowed
    int sinceAbi = 0;  // the Landlock ABI that denies it; 0: seccomp does, or nothing
};

// ThreadSanitizer's own background thread, started with a process's first
// thread, blocks every signal: Landlock cannot reach it.
#if defined(__SANITIZE_THREAD__)
constexpr bool unreachableRuntimeThread = true;
#else
// Takes part in the expected value of the everyThread flag below.
constexpr bool unreachableRuntimeThread = false;
#endif

// This kernel's Landlock ABI, 0 without Landlock.
int landlockAbi() {
    // With the version flag, a null attribute and size 0, the call creates no ruleset and returns
    // the ABI number. It returns -1 where Landlock is absent or disabled, which becomes 0.
    const long abi = ::syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
    return abi > 0 ? static_cast<int>(abi) : 0;
}

// The pid keeps test processes that run at the same time from binding the same name.
const std::string abstractName = "velmora-confinement-test-" + std::to_string(::getpid());

// The rows run in this order on each thread, and the expected lines are built from the same rows,
// so a new attempt needs only a new row.
const std::vector<Attempt> attempts = {
    {"read_a_readable_file", [](const Folders& f) { return opens(f.readable() / "file", O_RDONLY); }, 0},
    {"list_a_readable_folder", [](const Folders& f) { return opens(f.readable(), O_RDONLY | O_DIRECTORY); }, 0},
    {"read_elsewhere", [](const Folders& f) { return opens(f.hidden() / "file", O_RDONLY); }, EACCES, 1},
    {"write_a_readable_file", [](const Folders& f) { return opens(f.readable() / "file", O_WRONLY); }, EACCES, 1},
    {"create_a_file", [](const Folders& f) { return opens(f.readable() / "new", O_WRONLY | O_CREAT); }, EACCES, 1},
    {"remove_a_file", [](const Folders& f) { return outcome(::unlink((f.readable() / "file").c_str()) == 0); },
     EACCES, 1},
    {"rename_a_file",
     [](const Folders& f) {
         return outcome(::rename((f.readable() / "file").c_str(), (f.readable() / "moved").c_str()) == 0);
     },
     EACCES, 1},
    {"open_a_unix_socket", [](const Folders&) { return makesSocket(AF_UNIX); }, 0},
    {"open_an_ipv4_socket", [](const Folders&) { return makesSocket(AF_INET); }, EPERM},
    {"open_an_ipv6_socket", [](const Folders&) { return makesSocket(AF_INET6); }, EPERM},
    {"open_a_netlink_socket", [](const Folders&) { return makesSocket(AF_NETLINK); }, EPERM},
    {"connect_to_an_outside_abstract_socket", [](const Folders&) { return connectsToAbstract(abstractName); }, EPERM,
     6},
    {"signal_the_parent", [](const Folders&) { return outcome(::kill(::getppid(), 0) == 0); }, EPERM, 6},
    {"run_a_program",
     [](const Folders&) {
         char* const arguments[] = {const_cast<char*>("true"), nullptr};
         // Comes back only on failure. If the program did run, it would replace the child, and the
         // remaining lines would be absent.
         return outcome(::execve("/bin/true", arguments, environ) == 0);
     },
     EPERM},
    {"make_a_user_namespace", [](const Folders&) { return outcome(::unshare(CLONE_NEWUSER) == 0); }, EPERM},
    {"start_a_thread",
     [](const Folders&) {
         // The constructor throws when no thread can be started, so the 0 is reached only after a
         // success.
         std::thread([] {}).join();
         return 0;
     },
     0},
    // libpulse's shared memory with the audio server.
    {"shared_memory_file",
     [](const Folders&) {
         const int fd = ::memfd_create("audio", MFD_CLOEXEC);
         if (fd < 0) return errno;
         const int result = outcome(::ftruncate(fd, 1 << 16) == 0);
         ::close(fd);
         return result;
     },
     0},
};

// Each attempt on the confining thread, on a thread that was running before,
// and on one started after: "<attempt> <thread> <errno>".
TEST(ProcessConfinement, DeniesWhatThePolicyDoesNotAllowOnEveryThread) {
    const Folders folders;
    // An abstract socket of a process outside the confinement.
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    abstractName.copy(address.sun_path + 1, abstractName.size());
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address),
                     static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + abstractName.size())),
              0);
    // Nobody accepts: a connect succeeds once it is queued, and the backlog has room for the one
    // attempt of each of the three threads.
    ASSERT_EQ(::listen(listener, 4), 0);

    const auto child = runInChild([&folders] {
        const auto tryAll = [&folders](const char* thread) {
            for (const auto& attempt : attempts) {
                // Flushed line by line, so what was printed survives if a later attempt ends the
                // child.
                std::cout << attempt.name << ' ' << thread << ' ' << attempt.make(folders) << std::endl;
            }
        };
        std::promise<void> confined;
        // Started before the confinement and held back until after it, to show that the rules also
        // reach threads that already existed.
        std::thread earlier([&tryAll, go = confined.get_future()]() mutable {
            go.wait();
            tryAll("earlier");
        });
        const ProcessConfinement confinement = confineProcess(ConfinementPolicy{{folders.readable()}});
        std::cout << "confined " << confinement.systemCalls << confinement.fileSystem.files
                  << confinement.fileSystem.network << confinement.fileSystem.scoped
                  << confinement.fileSystem.everyThread << std::endl;
        tryAll("confining");
        // Released only when the confining thread is done, and joined before the last thread
        // starts. The three sets of lines therefore never mix and come in the order expected
        // below.
        confined.set_value();
        earlier.join();
        std::thread(tryAll, "later").join();
    });
    ::close(listener);

    EXPECT_EQ(child.exitStatus, stillRunningStatus) << child.standardError;
    EXPECT_EQ(child.standardError, "");
    // As far as this kernel's Landlock goes.
    const int abi = landlockAbi();
    // The flags print as 0 or 1. On ABI 4 the line is "confined 11101": only the scoped flag,
    // which needs ABI 6, is off. ThreadSanitizer turns the last one off as well.
    std::vector<std::string> expected = {"confined 1" + std::to_string(abi >= 1) + std::to_string(abi >= 4) +
                                         std::to_string(abi >= 6) + std::to_string(abi >= 1 && !unreachableRuntimeThread)};
    for (const char* thread : {"confining", "earlier", "later"}) {
        for (const auto& attempt : attempts) {
            // Below the ABI that denies it, an attempt is expected to succeed: connecting to the
            // outside socket gives 0 on ABI 5 and EPERM on ABI 6. Rows with 0 keep their expected
            // value on every kernel.
            const int error = abi >= attempt.sinceAbi ? attempt.expected : 0;
            expected.push_back(std::string(attempt.name) + ' ' + thread + ' ' + std::to_string(error));
        }
    }
    EXPECT_EQ(child.lines, expected);
}

TEST(ConfinementPolicy, TakesAbsolutePathsOnly) {
    EXPECT_TRUE((ConfinementPolicy{{"/usr", "/etc/passwd"}}.validate()));
    // One relative path is enough to make the whole policy invalid.
    EXPECT_FALSE((ConfinementPolicy{{"/usr", "models"}}.validate()));
}

}  // namespace
}  // namespace velmora::testing
