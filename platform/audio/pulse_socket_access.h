#pragma once

#include <optional>
#include <string>

#include "dictation/ports/permissions.h"

namespace velmora {

// The unix socket of the server libpulse would use: PULSE_SERVER's first
// "unix:" (or bare path) entry, else $XDG_RUNTIME_DIR/pulse/native. Nothing
// for a network server or when neither is set.
std::optional<std::string> pulseSocketPath();

// The errno of connecting to a unix socket, 0 when it accepts. Never waits:
// a server too busy to take the connection now gives EAGAIN.
int socketConnectError(const std::string& path);

// Whether a server listens behind the socket: it accepts, or its queue of
// connections is full. Nobody listening (ECONNREFUSED), no socket or no
// access is no server to wait for.
bool socketHasServer(int socketError);

// A socket that refuses this user (EACCES, EPERM) denies the microphone;
// anything else, even no server at all, leaves the server to decide.
MicrophoneAuthorizationStatus microphoneStatusForSocket(int socketError);

// Whether a server's answer to our connection lets this user capture: only a
// refusal in its handshake (PA_ERR_ACCESS) does not. No server, or a server
// that does not answer, is for the microphone to report.
bool serverGrantsMicrophone(int pulseError);

}  // namespace velmora
