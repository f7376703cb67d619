/*
 * Checks when the Linux permissions report the microphone as denied and when they let the run go
 * on. Tables cover the mapping from socket and PulseAudio errors to a status, and from
 * PULSE_SERVER to a socket path. The later tests ask LinuxPermissions itself, with no server, with
 * a server of this user and with one that belongs to another user. Several tests change this
 * process's environment, so each of those sets what it depends on before asking.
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
#include <optional>

#include "platform/audio/pulse_socket_access.h"
#include "tests/audio/test_environment.h"
#include "tests/support/virtual_microphone.h"

namespace velmora {
namespace {

using Status = MicrophoneAuthorizationStatus;

struct RefusalCase {
    const char* name;
    int socketError;
    int pulseError;
    Status expected;
};

class MicrophoneStatusTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(MicrophoneStatusTest, OnlyARefusalOfThisUserDenies) {
    EXPECT_EQ(microphoneStatusFor(GetParam().socketError, GetParam().pulseError), GetParam().expected);
}

// A missing socket, a socket nobody listens on and a refused connection count as authorized,
// because they say nothing about this user's rights. Only EACCES, EPERM and PA_ERR_ACCESS deny.
INSTANTIATE_TEST_SUITE_P(
    Errors, MicrophoneStatusTest,
    ::testing::Values(RefusalCase{"Accepted", 0, PA_OK, Status::authorized},
                    RefusalCase{"NoSocket", ENOENT, PA_OK, Status::authorized},
                    RefusalCase{"NoServerListening", ECONNREFUSED, PA_OK, Status::authorized},
                    RefusalCase{"ServerRefusedConnection", 0, PA_ERR_CONNECTIONREFUSED, Status::authorized},
                    RefusalCase{"SocketAccessDenied", EACCES, PA_OK, Status::denied},
                    RefusalCase{"SocketNotPermitted", EPERM, PA_OK, Status::denied},
                    RefusalCase{"ServerDeniedAccess", 0, PA_ERR_ACCESS, Status::denied}),
    [](const auto& info) { return std::string(info.param.name); });

struct ServerSetting {
    const char* name;
    const char* pulseServer;  // null: unset
    // Empty when the setting names a server that is not reached through a local socket.
    std::optional<std::string> socket;
};

class PulseSocketPathTest : public ::testing::TestWithParam<ServerSetting> {};

TEST_P(PulseSocketPathTest, FollowsTheServerSetting) {
    // The default path is built from this folder, so a fixed value makes the expected path the
    // same on every machine.
    setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
    if (GetParam().pulseServer) {
        setenv("PULSE_SERVER", GetParam().pulseServer, 1);
    } else {
        // A value left by an earlier case would otherwise hide the default.
        unsetenv("PULSE_SERVER");
    }
    EXPECT_EQ(pulseSocketPath(), GetParam().socket);
}

// In the list case the leading blank and the braced prefix are skipped and the first entry gives
// the path. The network address gives no path.
INSTANTIATE_TEST_SUITE_P(
    Settings, PulseSocketPathTest,
    ::testing::Values(ServerSetting{"Default", nullptr, "/run/user/1000/pulse/native"},
                    ServerSetting{"UnixServer", "unix:/tmp/vm1/native", "/tmp/vm1/native"},
                    ServerSetting{"BarePath", "/tmp/vm1/native", "/tmp/vm1/native"},
                    ServerSetting{"MachineBoundList", " {4a1b}unix:/tmp/vm1/native tcp:host", "/tmp/vm1/native"},
                    ServerSetting{"NetworkServer", "tcp:localhost:4713", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinuxPermissionsTest, SpeechRecognitionIsAuthorized) {
    std::optional<SpeechAuthorizationStatus> answer;
    // The answer is compared right after this call, so the callback has to run before the request
    // returns.
    LinuxPermissions().requestSpeechAuthorization([&](SpeechAuthorizationStatus status) { answer = status; });
    EXPECT_EQ(answer, SpeechAuthorizationStatus::authorized);
}

TEST(LinuxPermissionsTest, NoServerIsNoRefusal) {
    setenv("PULSE_SERVER", ("unix:" + test::privateFolder() + "/no-server").c_str(), 1);
    LinuxPermissions permissions;
    EXPECT_EQ(permissions.microphoneAuthorizationStatus(), Status::authorized);
    // Stays empty if the callback is not called, which tells a missing answer from a refusal.
    std::optional<bool> granted;
    permissions.requestMicrophoneAccess([&](bool value) { granted = value; });
    EXPECT_EQ(granted, true);
}

TEST(LinuxPermissionsTest, ServerOfThisUserAuthorizes) {
    velmora::testing::VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    microphone.serveThisProcess();
    EXPECT_EQ(LinuxPermissions().microphoneAuthorizationStatus(), Status::authorized);
}

// Another user's server, asked from a child process that drops to "nobody".
// Behind a closed folder the socket itself refuses; in an open folder the
// server refuses in its handshake, since nobody lacks its cookie.
struct ForeignServer {
    const char* name;
    mode_t socketFolderMode;
};

class ForeignServerTest : public ::testing::TestWithParam<ForeignServer> {};

TEST_P(ForeignServerTest, DeniesTheMicrophone) {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to act as another user";
    velmora::testing::VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    microphone.serveThisProcess();
    // Mode 0700 keeps other users from reaching the socket through its folder, while 0755 lets
    // them through to the server's own check.
    std::filesystem::permissions(std::filesystem::path(microphone.socketPath()).parent_path(),
                                 static_cast<std::filesystem::perms>(GetParam().socketFolderMode));

    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        // The group goes first: once setuid has given up root, setgid would no longer be
        // permitted. Exit status 100 marks a failure here, apart from the values used below.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(100);
        // Starts as true so that a callback that is not called counts as a grant and fails the
        // test.
        bool granted = true;
        LinuxPermissions permissions;
        permissions.requestMicrophoneAccess([&](bool value) { granted = value; });
        // Packs both answers into one exit status, with 10 added for a grant, so the parent's
        // comparison holds only for denied without a grant. _exit skips the destructors and exit
        // handlers inherited from the parent.
        _exit(static_cast<int>(permissions.microphoneAuthorizationStatus()) + (granted ? 10 : 0));
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // WEXITSTATUS has a meaning only for a child that exited by itself, not for one ended by a
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), static_cast<int>(Status::denied));
}

INSTANTIATE_TEST_SUITE_P(Refusals, ForeignServerTest,
                         ::testing::Values(ForeignServer{"ClosedSocketFolder", 0700},
                                         ForeignServer{"OpenSocketFolder", 0755}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
