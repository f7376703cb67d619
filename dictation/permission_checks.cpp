/*
 * Takes a run from its start to listening through three gates in turn: an on-device recognizer,
 * leave to recognize speech, and leave to use the microphone. The first gate that stays shut ends
 * the run through `fail`. Answers from the platform are posted to the main queue before they touch
 * the run, and the recognizer found at the start travels along in the callbacks, so no field has
 * to hold it between steps.
 */
#include "dictation/dictation.h"
#include "events/records.h"

namespace velmora {

void Dictation::begin() {
    assertOnMainQueue();
    Recognizer recognizer = platform.speech.recognizer(locale);
    if (!recognizer || !recognizer->supportsOnDeviceRecognition()) {
        fail(codes::onDeviceUnavailable, messages::onDeviceUnavailableFor(locale.identifier));
        return;
    }
    // The answer is acted on in a later turn, even when it is already known.
    platform.permissions.requestSpeechAuthorization(
        [self = shared_from_this(), recognizer](SpeechAuthorizationStatus status) {
            // The strong `self` in both closures keeps the run alive until the answer has been
            // handled.
            self->platform.mainQueue.async(
                [self, recognizer, status] { self->speechAuthorizationAnswered(status, recognizer); });
        });
}

void Dictation::speechAuthorizationAnswered(SpeechAuthorizationStatus status, const Recognizer& recognizer) {
    assertOnMainQueue();
    if (status == SpeechAuthorizationStatus::authorized) {
        requestMicrophone(recognizer);
    } else {
        fail(codes::permissionDenied, messages::speechRecognitionOff);
    }
}

void Dictation::requestMicrophone(const Recognizer& recognizer) {
    // Only an undecided status leads to a request; any status other than the two named here counts
    // as a refusal.
    switch (platform.permissions.microphoneAuthorizationStatus()) {
        case MicrophoneAuthorizationStatus::notDetermined:
            platform.permissions.requestMicrophoneAccess([self = shared_from_this(), recognizer](bool granted) {
                self->platform.mainQueue.async(
                    [self, recognizer, granted] { self->microphoneAccessAnswered(granted, recognizer); });
            });
            return;
        case MicrophoneAuthorizationStatus::authorized:
            listen(recognizer);
            return;
        default:
            fail(codes::permissionDenied, messages::microphoneOff);
            return;
    }
}

void Dictation::microphoneAccessAnswered(bool granted, const Recognizer& recognizer) {
    assertOnMainQueue();
    if (granted) {
        listen(recognizer);
    } else {
        fail(codes::permissionDenied, messages::microphoneOff);
    }
}

}  // namespace velmora
