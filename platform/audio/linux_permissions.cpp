#include "platform/audio/linux_permissions.h"

#include "platform/audio/pulse_loop_lock.h"
#include "platform/audio/pulse_socket_access.h"

namespace velmora {

void LinuxPermissions::requestSpeechAuthorization(std::function<void(SpeechAuthorizationStatus)> handler) {
    handler(SpeechAuthorizationStatus::authorized);
}

MicrophoneAuthorizationStatus LinuxPermissions::microphoneAuthorizationStatus() {
    // libpulse reports a socket this user may not open as "Connection
    // refused", the same as no server, so the socket is tried first.
    const std::optional<std::string> path = pulseSocketPath();
    return microphoneStatusForSocket(path ? socketConnectError(*path) : 0);
}

void LinuxPermissions::requestMicrophoneAccess(std::function<void(bool)> handler) {
    PulseLoopLock lock(connection_.loop());
    connection_.connect([handler = std::move(handler)](int error) { handler(serverGrantsMicrophone(error)); });
}

}  // namespace velmora
