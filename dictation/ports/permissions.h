#pragma once

#include <functional>

namespace velmora {

// The integer statuses of the two permission questions. Any value other than
// `authorized` counts as a refusal, except that an undecided microphone is asked.
enum class SpeechAuthorizationStatus : int { notDetermined = 0, denied = 1, restricted = 2, authorized = 3 };
enum class MicrophoneAuthorizationStatus : int { notDetermined = 0, restricted = 1, denied = 2, authorized = 3 };

class Permissions {
public:
    virtual ~Permissions() = default;
    // The handler is called once, on any thread, possibly before this returns.
    virtual void requestSpeechAuthorization(std::function<void(SpeechAuthorizationStatus)> handler) = 0;
    // Answers at once, without asking the user.
    virtual MicrophoneAuthorizationStatus microphoneAuthorizationStatus() = 0;
    // The handler is called once, on any thread, with true when access was granted.
    virtual void requestMicrophoneAccess(std::function<void(bool)> handler) = 0;
};

}  // namespace velmora
