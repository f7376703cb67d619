/*
 * Works out from the environment which local socket leads to the sound server and probes it with a
 * bare connect, without any PulseAudio handshake. The probe's errno is what socketHasServer and
 * microphoneStatusForSocket interpret, while serverGrantsMicrophone judges a PA_ERR_* code
 * instead. No state is kept between calls.
 */
#include "platform/audio/pulse_socket_access.h"

#include <pulse/def.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace velmora {

std::optional<std::string> pulseSocketPath() {
    if (const char* servers = std::getenv("PULSE_SERVER")) {
        std::string_view server(servers);
        // With nothing but spaces the search gives npos; the clamp then leaves an empty view
        // instead of cutting past its end.
        server.remove_prefix(std::min(server.find_first_not_of(' '), server.size()));
        // Only the first entry counts: "{ab}unix:/run/p tcp:host" ends as "/run/p".
        server = server.substr(0, server.find(' '));
        // An entry may be bound to one machine: "{machine-id}unix:/path".
        if (server.starts_with('{')) server.remove_prefix(std::min(server.find('}') + 1, server.size()));
        if (server.starts_with("unix:")) server.remove_prefix(5);
        if (server.starts_with('/')) return std::string(server);
        return std::nullopt;
    }
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) {
        return std::string(runtime) + "/pulse/native";
    }
    return std::nullopt;
}

int socketConnectError(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The copy below includes the terminating NUL, so a path that fills sun_path exactly is
    // already too long.
    if (path.size() >= sizeof(address.sun_path)) return ENAMETOOLONG;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);

    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return errno;
    // errno is saved before close can overwrite it.
    const int error = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 ? 0 : errno;
    close(fd);
    return error;
}

bool socketHasServer(int socketError) { return socketError == 0 || socketError == EAGAIN; }

MicrophoneAuthorizationStatus microphoneStatusForSocket(int socketError) {
    if (socketError == EACCES || socketError == EPERM) return MicrophoneAuthorizationStatus::denied;
    // Even 0 lands here, because an accepted socket does not yet mean the handshake will succeed.
    return MicrophoneAuthorizationStatus::notDetermined;
}

bool serverGrantsMicrophone(int pulseError) { return pulseError != PA_ERR_ACCESS; }

}  // namespace velmora
