#pragma once

#include <optional>
#include <string>

#include "platform/permissions.h"

namespace velmora {

// The unix socket of the server libpulse would use: PULSE_SERVER's first
// "unix:" (or bare path) entry, else $XDG_RUNTIME_DIR/pulse/native. Nothing
// for a network server or when neither is set.
std::optional<std::string> pulseSocketPath();

// The errno of connecting to a unix socket, 0 when it accepts.
int socketConnectError(const std::string& path);

// A server that refuses this user on its socket (EACCES, EPERM) or in its
// handshake (PA_ERR_ACCESS) denies the microphone; anything else, even no
// server at all, does not.
MicrophoneAuthorizationStatus microphoneStatusFor(int socketError, int pulseError);

}  // namespace velmora
