/*
 * Runs one live recognition from loading the voice detector to the last result. Converted audio is
 * taken window by window and handed to the transcriber, which reads speech through the faint-audio
 * gate and sends partial results back to the context through two callbacks. The run ends with a
 * final result once all audio is transcribed, with an error when the detector cannot load or the
 * decoder fails, or with nothing when it stops early.
 */
#include "speech/streaming/live_transcription.h"

#include <vector>

#include "platform/system/steady_seconds.h"
#include "speech/recognition/converted_audio.h"
#include "speech/streaming/faint_audio_gate.h"
#include "speech/streaming/silero_voice_detector.h"
#include "speech/streaming/streaming_transcriber.h"

namespace velmora {

namespace {

// True when all audio was transcribed and the final result is due.
bool transcribe(RecognitionContext& context, ConvertedAudio<float>& audio, StreamingTranscriber& transcriber,
                ReviserLoading& reviser, const TranscriberSettings& settings) {
    std::vector<float> window;
    // A false from the transcriber is not by itself an engine failure: the error is sent only when
    // the decoder says it failed.
    const auto failed = [&] {
        if (transcriber.decoderFailed()) context.fail("The speech engine failed while decoding.");
        return false;
    };
    while (audio.take(window)) {
        if (!transcriber.process(window)) return failed();
        reviser.update(transcriber);
        // Checked after process(), so the last window is transcribed before finish() closes the
        // transcript.
        if (audio.ended()) return transcriber.finish() || failed();
        // A decode waits for the backlog: the newest audio makes it anyway.
        const bool caughtUp = audio.atNewest() && context.request().secondsAppended() - audio.secondsTaken() <
                                                      settings.partialCadenceSeconds;
        // With a cadence of 0.3 s, a backlog of 0.5 s puts the decode off; 0.1 s allows it.
        if (caughtUp && !transcriber.decodeOpenUtteranceIfDue()) return failed();
    }
    // The audio stopped before its end was seen here, so the caller sends no final result.
    return false;
}

}  // namespace

void transcribeLive(RecognitionContext& context, SegmentDecoder& decoder, const OpenedModelFile& voiceActivity,
                    const NeuralSettings& settings, ReviserLoader loadReviser, const Typography& typography) {
    auto detector = SileroVoiceDetector::load(voiceActivity, settings.detector, settings.runtime,
                                              settings.transcriber.longestUtteranceSeconds);
    if (!detector.part) return context.fail(detector.error);
    if (context.isCancelled()) return;

    // The order of these locals matters: they are destroyed in reverse, so the transcriber goes
    // before the reviser and the gate it uses.
    FaintAudioGate gate(*detector.part, settings.detector.faintAudioFloor);
    ReviserLoading reviser(std::move(loadReviser), decoder);
    StreamingTranscriber transcriber(decoder, gate, settings.transcriber, steadySeconds,
                                     [&](const std::string& text, bool isRevision, double heardSecondsAgo) {
                                         return context.reportPartial(text, isRevision, heardSecondsAgo);
                                     },
                                     typography,
                                     [&](double heardSecondsAgo) {
                                         return context.reportSpeechHeard(heardSecondsAgo);
                                     });
    ConvertedAudio<float> audio(context, StreamingTranscriber::windowSamples);
    if (!transcribe(context, audio, transcriber, reviser, settings.transcriber)) return;
    context.finish(transcriber.transcript(), audio.captureFailure());
}

}  // namespace velmora
