#include "dictation/dictation.h"
#include "events/emit.h"
#include "events/records.h"

namespace velmora {
namespace {

constexpr std::uint32_t tapBufferFrames = 1024;

}  // namespace

void Dictation::listen(const Recognizer& recognizer) {
    if (!recognizer->isAvailable()) {
        fail(codes::onDeviceUnavailable, messages::recognizerUnavailable);
        return;
    }

    auto newRequest = std::make_shared<RecognitionRequest>();
    newRequest->setShouldReportPartialResults(true);
    newRequest->setRequiresOnDeviceRecognition(true);
    newRequest->setAddsPunctuation(true);
    request = newRequest;

    InputNode& input = engine->inputNode();
    const AudioFormat format = input.outputFormatForBus(inputBus);
    // Written so that a sample rate that is not a number fails too.
    if (!(format.sampleRate > 0) || format.channelCount == 0) {
        fail(codes::audioFailed, messages::noMicrophoneInput);
        return;
    }

    // The tap holds the request itself, never this object.
    input.installTap(inputBus, tapBufferFrames, format, newRequest);
    engine->prepare();
    if (const auto startError = engine->start()) {
        fail(codes::audioFailed, messages::microphoneNotOpened(*startError));
        return;
    }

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
