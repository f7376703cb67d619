#include "dictation/dictation.h"
#include "events/emit.h"
#include "events/records.h"

namespace velmora {

// The audio system answers on threads of its own; each answer comes back as
// work on the main queue, which stays free meanwhile, so a stop before
// listening has begun ends the run at once however long the answer takes.
void Dictation::listen(const Recognizer& recognizer) {
    if (!recognizer->isAvailable()) {
        fail(codes::onDeviceUnavailable, messages::recognizerUnavailable);
        return;
    }
    engine->open([self = shared_from_this(), recognizer](std::optional<std::string> error, AudioFormat format) {
        self->platform.mainQueue.async([self, recognizer, error = std::move(error), format] {
            self->microphoneOpened(error, format, recognizer);
        });
    });
}

void Dictation::microphoneOpened(const std::optional<std::string>& error, const AudioFormat& format,
                                 const Recognizer& recognizer) {
    assertOnMainQueue();
    if (error) {
        fail(codes::audioFailed, messages::microphoneNotOpened(*error));
        return;
    }
    auto newRequest = std::make_shared<RecognitionRequest>();
    newRequest->setShouldReportPartialResults(true);
    newRequest->setCapitalises(true);

    // Written so that a sample rate that is not a number fails too.
    if (!(format.sampleRate > 0) || format.channelCount == 0) {
        fail(codes::audioFailed, messages::noMicrophoneInput);
        return;
    }

    // The microphone holds the request itself, never this object.
    engine->start(newRequest, [self = shared_from_this(), recognizer, newRequest](std::optional<std::string> error) {
        self->platform.mainQueue.async([self, recognizer, newRequest, error = std::move(error)] {
            self->engineStarted(error, recognizer, newRequest);
        });
    });
}

void Dictation::engineStarted(const std::optional<std::string>& error, const Recognizer& recognizer,
                              const std::shared_ptr<RecognitionRequest>& newRequest) {
    assertOnMainQueue();
    if (error) {
        fail(codes::audioFailed, messages::microphoneNotOpened(*error));
        return;
    }
    request = newRequest;
    task = recognizer->recognitionTask(
        newRequest, [self = shared_from_this()](std::optional<RecognitionResult> result,
                                                std::optional<RecognitionError> error) {
            self->platform.mainQueue.async([self, result = std::move(result), error = std::move(error)] {
                self->receive(result, error);
            });
        });
    startSilenceTimer();
    emit(records::ready());
}

}  // namespace velmora
