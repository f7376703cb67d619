#pragma once

#include "dictation/ports/permissions.h"
#include "platform/audio/pulse_connection.h"

namespace velmora {

// Linux has no privacy prompt. Recognition never leaves the machine, so it
// is always allowed; the microphone is allowed unless the audio server
// refuses this user. Only a refusal on the server's socket is known at once;
// otherwise the question goes to the server, without waiting for it here.
class LinuxPermissions final : public Permissions {
public:
    explicit LinuxPermissions(PulseConnection& connection) : connection_(connection) {}

    void requestSpeechAuthorization(std::function<void(SpeechAuthorizationStatus)> handler) override;
    MicrophoneAuthorizationStatus microphoneAuthorizationStatus() override;
    void requestMicrophoneAccess(std::function<void(bool)> handler) override;

private:
    PulseConnection& connection_;
};

}  // namespace velmora
