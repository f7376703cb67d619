#include "dictation/dictation.h"
#include "events/emit.h"
#include "events/records.h"
#include "platform/unicode_text.h"

namespace velmora {

void Dictation::receive(const std::optional<RecognitionResult>& result, const std::optional<RecognitionError>& error) {
    assertOnMainQueue();
    if (finished) return;

    if (result) {
        const std::string& transcript = result->bestTranscription.formattedString;
        if (!canonicallyEqual(transcript, text)) {
            text = transcript;
            // A revision brings no new speech: the pause goes on.
            if (!result->isRevision) {
                lastChange = platform.clock.now();
                silenceSent = false;
            }
            if (!result->isFinal) emit(records::partial(text));
        }
        if (result->isFinal) {
            complete();
            return;
        }
    }

    if (!error) return;
    if (!stopping && text.empty()) {
        // The audio server's death is the microphone's failure, not the engine's.
        if (error->audioFailure) {
            fail(codes::audioFailed, messages::microphoneNotOpened(*error->audioFailure));
        } else {
            fail(codes::recognitionFailed, messages::recognitionStopped);
        }
        return;
    }
    complete();
}

}  // namespace velmora
