/*
 * Checks how the microphone permission is settled on Linux, from single error codes up to real
 * servers. The first tables map a socket error to a status and a server's answer to a grant, and
 * pin how the socket path follows the environment. The later tests run whole requests through a
 * PulseConnection and LinuxPermissions, against no server, a running one, a frozen one and one
 * owned by another user. PULSE_SERVER decides which server is asked, so it has to be set before
 * the connection is made.
 */
#include "platform/audio/linux_permissions.h"

#include <gtest/gtest.h>
#include <pulse/def.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>

#include "platform/audio/pulse_socket_access.h"
#include "tests/platform/audio/test_environment.h"
#include "tests/support/named_case.h"
#include "tests/support/virtual_microphone.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Status = MicrophoneAuthorizationStatus;

struct SocketCase : NamedCase {
    // An errno value, or 0 when the socket let the process in.
    int socketError;
    Status expected;
};

class SocketStatusTest : public ::testing::TestWithParam<SocketCase> {};

TEST_P(SocketStatusTest, OnlyARefusalOfThisUserDeniesAtOnce) {
    EXPECT_EQ(microphoneStatusForSocket(GetParam().socketError), GetParam().expected);
}

// Even an accepted connection stays notDetermined, because the server can still refuse in its
// handshake. Only EACCES and EPERM speak of this user's rights; the other errors say that no
// server could be reached just now.
INSTANTIATE_TEST_SUITE_P(Errors, SocketStatusTest,
                         ::testing::Values(SocketCase{"Accepted", 0, Status::notDetermined},
                                           SocketCase{"NoSocket", ENOENT, Status::notDetermined},
                                           SocketCase{"NoServerListening", ECONNREFUSED, Status::notDetermined},
                                           SocketCase{"ServerBusy", EAGAIN, Status::notDetermined},
                                           SocketCase{"AccessDenied", EACCES, Status::denied},
                                           SocketCase{"NotPermitted", EPERM, Status::denied}),
                         caseName);

struct AnswerCase : NamedCase {
    int pulseError;
    bool granted;
};

class ServerAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(ServerAnswerTest, OnlyTheServerRefusingThisUserDenies) {
    EXPECT_EQ(serverGrantsMicrophone(GetParam().pulseError), GetParam().granted);
}

// PA_ERR_CONNECTIONREFUSED sounds like a refusal of the user but means that nothing took the
// connection, so it grants; PA_ERR_ACCESS is the one answer here that denies.
INSTANTIATE_TEST_SUITE_P(Answers, ServerAnswerTest,
                         ::testing::Values(AnswerCase{"LetIn", PA_OK, true},
                                           AnswerCase{"NoServer", PA_ERR_CONNECTIONREFUSED, true},
                                           AnswerCase{"NoAnswerInTime", PA_ERR_TIMEOUT, true},
                                           AnswerCase{"AccessDenied", PA_ERR_ACCESS, false}),
                         caseName);

// What the microphone request answered, waited for.
std::optional<bool> microphoneAnswer(LinuxPermissions& permissions) {
    // Shared with the callback, so an answer that comes after the wait has given up still finds a
    // live promise.
    auto answer = std::make_shared<std::promise<bool>>();
    auto answered = answer->get_future();
    permissions.requestMicrophoneAccess([answer](bool granted) { answer->set_value(granted); });
    if (answered.wait_for(20s) != std::future_status::ready) return std::nullopt;
    return answered.get();
}

struct ServerSetting : NamedCase {
    const char* pulseServer;  // null: unset
    std::optional<std::string> socket;
};

class PulseSocketPathTest : public ::testing::TestWithParam<ServerSetting> {};

TEST_P(PulseSocketPathTest, FollowsTheServerSetting) {
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    if (GetParam().pulseServer) {
        setenv("PULSE_SERVER", GetParam().pulseServer, 1);
    } else {
        // The environment outlasts each case, so a value left by an earlier one has to be cleared
        // for the default to show.
        unsetenv("PULSE_SERVER");
    }
    EXPECT_EQ(pulseSocketPath(), GetParam().socket);
}

// In MachineBoundList the leading space, the {4a1b} prefix and the unix: scheme are dropped and
// the tcp entry is left out, which leaves /tmp/vm1/native. A network server has no socket file, so
// it gives no path.
INSTANTIATE_TEST_SUITE_P(
    Settings, PulseSocketPathTest,
    ::testing::Values(ServerSetting{"Default", nullptr, "/run/user/1000/pulse/native"},
                    ServerSetting{"UnixServer", "unix:/tmp/vm1/native", "/tmp/vm1/native"},
                    ServerSetting{"BarePath", "/tmp/vm1/native", "/tmp/vm1/native"},
                    ServerSetting{"MachineBoundList", " {4a1b}unix:/tmp/vm1/native tcp:host", "/tmp/vm1/native"},
                    ServerSetting{"NetworkServer", "tcp:localhost:4713", std::nullopt}),
    caseName);

TEST(LinuxPermissionsTest, SpeechRecognitionIsAuthorized) {
    PulseConnection connection(3s);
    std::optional<SpeechAuthorizationStatus> answer;
    // The callback writes to a local by reference and nothing waits for it, so the answer has to
    // come before the call returns.
    LinuxPermissions(connection).requestSpeechAuthorization([&](SpeechAuthorizationStatus status) { answer = status; });
    EXPECT_EQ(answer, SpeechAuthorizationStatus::authorized);
}

// The microphone is asked of the server; anything but a refusal of this
// user, even no server or one that hangs, grants it.
enum class Server { none, ofThisUser, hanging };

class MicrophoneRequestTest : public ::testing::TestWithParam<Server> {};

TEST_P(MicrophoneRequestTest, GrantsUnlessRefused) {
    // Optional, so that the case without a server starts none.
    std::optional<velmora::testing::VirtualMicrophone> microphone;
    if (GetParam() == Server::none) {
        // Names a socket that is not there; with the variable unset, the default path could lead
        // to a real server on the machine.
        setenv("PULSE_SERVER", ("unix:" + testing::privateFolder() + "/no-server").c_str(), 1);
    } else {
        microphone.emplace();
        ASSERT_TRUE(microphone->started());
        microphone->serveThisProcess();
        if (GetParam() == Server::hanging) microphone->freezeServer();
    }
    // Kept short against the 20s that microphoneAnswer waits, since the hanging case must also end
    // in an answer: none at all would compare unequal to true.
    PulseConnection connection(300ms);
    LinuxPermissions permissions(connection);
    EXPECT_EQ(permissions.microphoneAuthorizationStatus(), Status::notDetermined);
    EXPECT_EQ(microphoneAnswer(permissions), true);
    // A failed EXPECT does not leave the test, so the server is thawed in that case too, before
    // the microphone is destroyed.
    if (GetParam() == Server::hanging) microphone->thawServer();
}

INSTANTIATE_TEST_SUITE_P(Servers, MicrophoneRequestTest,
                         ::testing::Values(Server::none, Server::ofThisUser, Server::hanging),
                         [](const auto& info) {
                             switch (info.param) {
                                 case Server::none: return "NoServer";
                                 case Server::ofThisUser: return "ServerOfThisUser";
                                 case Server::hanging: return "HangingServer";
                             }
                             return "";
                         });

// Another user's server, asked from a child process that drops to "nobody".
// Behind a closed folder the socket itself refuses; in an open folder the
// server refuses in its handshake, since nobody lacks its cookie.
struct ForeignServer : NamedCase {
    mode_t socketFolderMode;
};

class ForeignServerTest : public ::testing::TestWithParam<ForeignServer> {};

TEST_P(ForeignServerTest, DeniesTheMicrophone) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    velmora::testing::VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    microphone.serveThisProcess();
    // Replaces the folder's whole mode: 0700 keeps other users from reaching the socket, 0755 lets
    // them through to the server.
    std::filesystem::permissions(std::filesystem::path(microphone.socketPath()).parent_path(),
                                 static_cast<std::filesystem::perms>(GetParam().socketFolderMode));

    // The user change cannot be undone, so it happens in a child and the test process stays root.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group goes first, because after setuid the process has no right left to change it.
        // Exit code 100 tells a failed switch from 1, a microphone that was not denied.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        // Made only after the switch, so that the server meets the other user. A request that gets
        // no answer does not count as refused, as an empty optional is not equal to false.
        PulseConnection connection(3s);
        LinuxPermissions permissions(connection);
        // Refused at once on the socket, or when asked, in the handshake.
        const bool refused = permissions.microphoneAuthorizationStatus() == Status::denied ||
                             microphoneAnswer(permissions) == false;
        // Leaves without running destructors or exit handlers, so the child's copy of the
        // microphone does not clean up what the parent still uses.
        _exit(refused ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

INSTANTIATE_TEST_SUITE_P(Refusals, ForeignServerTest,
                         ::testing::Values(ForeignServer{"ClosedSocketFolder", 0700},
                                         ForeignServer{"OpenSocketFolder", 0755}),
                         caseName);

}  // namespace
}  // namespace velmora::testing
