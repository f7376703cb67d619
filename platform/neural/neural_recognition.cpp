/*
 * Runs one recognition from start to end: it loads the decoder and the voice detector, feeds the
 * request's audio through a converter into the streaming transcriber, and delivers the final
 * transcript. Changes to the text go out through the transcriber's callback along the way. When
 * transcribe() returns false, no final result is delivered.
 */
#include "platform/neural/neural_recognition.h"

#include <chrono>
#include <vector>

#include "platform/audio_converter.h"
#include "platform/neural/moonshine_decoder.h"
#include "platform/neural/silero_voice_detector.h"
#include "platform/neural/streaming_transcriber.h"

namespace velmora {

namespace {

double steadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// True when all audio was transcribed and the final result is due.
bool transcribe(RecognitionContext& context, StreamingTranscriber& transcriber, const NeuralSettings& settings) {
    auto& request = context.request();
    AudioConverter converter;
    RecognitionRequest::Audio audio;
    std::vector<float> converted;
    double secondsTaken = 0;

    // A stop counts as an error only when the decoder failed; otherwise the loop ends without a
    // message from here.
    const auto failed = [&] {
        if (transcriber.decoderFailed()) context.fail("The speech engine failed while decoding.");
        return false;
    };
    while (request.take(audio)) {
        if (audio.failure) {
            context.fail("Audio capture failed: " + *audio.failure);
            return false;
        }
        converted.clear();
        if (!converter.convert(audio.samples, audio.format, converted)) {
            context.fail("The captured audio format cannot be converted for the speech engine.");
            return false;
        }
        // Drained before process(), so that what the converter still held reaches the transcriber
        // with the last samples.
        if (audio.ended) converter.drain(converted);
        // The samples of all channels are counted together: 9600 samples in 2 channels at 48000 Hz
        // are 0.1 s. The check keeps a zero channel count out of the division.
        if (audio.format.channelCount > 0) {
            secondsTaken += static_cast<double>(audio.samples.size()) / audio.format.channelCount / audio.format.sampleRate;
        }
        if (context.isCancelled()) return false;
        if (!transcriber.process(converted)) return failed();
        if (audio.ended) return transcriber.finish() || failed();
        // A decode waits for the backlog: the newest audio makes it anyway.
        const bool caughtUp = request.secondsAppended() - secondsTaken < settings.partialCadenceSeconds;
        if (caughtUp && !transcriber.decodeOpenUtteranceIfDue()) return failed();
    }
    // The request gave no more audio before a buffer marked as ended, so no final result is due.
    return false;
}

}  // namespace

void recognizeWithNeuralEngine(RecognitionContext& context, const NeuralModelFiles& files,
                               const NeuralSettings& settings) {
    auto decoder = MoonshineDecoder::load(files, settings);
    if (!decoder.decoder) return context.fail(decoder.error);
    auto detector = SileroVoiceDetector::load(files.voiceActivity, settings);
    if (!detector.detector) return context.fail(detector.error);
    if (context.isCancelled()) return;

    StreamingTranscriber transcriber(*decoder.decoder, *detector.detector, settings, steadySeconds,
                                     [&](const std::string& text, bool isRevision) {
                                         return context.reportChange(text, isRevision);
                                     });
    if (!transcribe(context, transcriber, settings)) return;
    context.deliver(RecognitionResult{{transcriber.transcript()}, true}, std::nullopt);
}

}  // namespace velmora
