#include "platform/audio/linux_permissions.h"

#include "platform/audio/pulse_connection.h"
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
    const int socketError = path ? socketConnectError(*path) : 0;
    int pulseError = PA_OK;
    if (socketError == 0) {
        PulseConnection connection;
        PulseLoopLock lock(connection.loop());
        pulseError = connection.connect();
    }
    return microphoneStatusFor(socketError, pulseError);
}

void LinuxPermissions::requestMicrophoneAccess(std::function<void(bool)> handler) {
    handler(microphoneAuthorizationStatus() == MicrophoneAuthorizationStatus::authorized);
}

}  // namespace velmora
