#pragma once

#include "platform/permissions.h"

namespace velmora {

// Linux has no privacy prompt. Recognition never leaves the machine, so it
// is always allowed; the microphone is allowed unless the audio server
// refuses this user.
class LinuxPermissions final : public Permissions {
public:
    void requestSpeechAuthorization(std::function<void(SpeechAuthorizationStatus)> handler) override;
    MicrophoneAuthorizationStatus microphoneAuthorizationStatus() override;
    void requestMicrophoneAccess(std::function<void(bool)> handler) override;
};

}  // namespace velmora
