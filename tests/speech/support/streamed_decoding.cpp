/*
 * Runs a decoder over samples as a live dictation would, or in a single decode. For the streamed
 * run, voice detection and a faint-audio gate feed the transcriber, whose transcripts pass through
 * a stabilizer into the reports. Time is a local variable moved on by the loop, so the speed of
 * the machine does not affect it.
 */
#include "tests/speech/support/streamed_decoding.h"

#include "speech/recognition/engine_audio.h"
#include "speech/streaming/faint_audio_gate.h"
#include "speech/streaming/silero_voice_detector.h"
#include "speech/streaming/streaming_transcriber.h"
#include "speech/text/partial_stabilizer.h"

namespace velmora::testing {

StreamedRun StreamedDecoding::streamedRun(std::span<const float> samples) {
    // The final starts as failed, so each early return below reports failure and keeps the
    // partials gathered by then.
    StreamedRun run{{}, "(failed)"};
    const auto& settings = neuralSettings();
    auto detector = SileroVoiceDetector::load(voiceActivity(), settings.detector, settings.runtime,
                                              settings.transcriber.longestUtteranceSeconds);
    if (!detector.part) return run;
    FaintAudioGate gate(*detector.part, settings.detector.faintAudioFloor);
    double clock = 0;
    PartialStabilizer stabilizer(settings.partials);
    StreamingTranscriber transcriber(segmentDecoder(), gate, settings.transcriber, [&] { return clock; },
                                     [&](const std::string& text, bool isRevision, double) {
                                         const auto& shown = stabilizer.show(text, isRevision, clock);
                                         // Text equal to the last report is dropped, and so is an
                                         // empty text before the first one.
                                         if (shown != (run.reports.empty() ? std::string() : run.reports.back().text)) {
                                             run.reports.push_back({shown, isRevision});
                                         }
                                         return true;
                                     });
    transcriber.reviseEndedSpeechWith(reviser_);
    constexpr std::size_t piece = engineSampleRate / 10;
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        // The clock moves first, so a piece is processed at the time its audio ends.
        clock += 0.1;
        if (!transcriber.process(samples.subspan(at, std::min(piece, samples.size() - at)))) return run;
        if (!transcriber.decodeOpenUtteranceIfDue()) return run;
    }
    // Finishing may report more transcripts through the same callback; cutting back to this count
    // keeps only what was shown before the stop.
    const auto beforeTheStop = run.reports.size();
    run.roomSeparationDecibels = transcriber.roomSeparationDecibels();
    const bool finished = transcriber.finish();
    run.reports.resize(beforeTheStop);
    if (finished) run.final = transcriber.transcript();
    return run;
}

std::string StreamedDecoding::whole(std::span<const float> samples) {
    return segmentDecoder().decode(samples).value_or("(failed)");
}

}  // namespace velmora::testing
