#include "tests/speech/support/neural_decoding.h"

#include "speech/recognition/engine_audio.h"
#include "speech/streaming/faint_audio_gate.h"
#include "speech/streaming/silero_voice_detector.h"
#include "speech/streaming/streaming_transcriber.h"
#include "speech/text/partial_stabilizer.h"

namespace velmora::testing {

NeuralDecoding::NeuralDecoding(const NeuralModelFiles& files, const NeuralSettings& settings)
    : model_(openNeuralModel(files)), settings_(settings) {
    decoder_ = MoonshineDecoder::load(model_, settings.runtime).part;
}

std::string NeuralDecoding::streamed(std::span<const float> samples) { return streamedRun(samples).final; }

StreamedRun NeuralDecoding::streamedRun(std::span<const float> samples) {
    StreamedRun run{{}, "(failed)"};
    auto detector = SileroVoiceDetector::load(model_.voiceActivity, settings_.detector, settings_.runtime,
                                              settings_.transcriber.longestUtteranceSeconds);
    if (!detector.part) return run;
    FaintAudioGate gate(*detector.part, settings_.detector.faintAudioFloor);
    double clock = 0;
    PartialStabilizer stabilizer(settings_.partials);
    StreamingTranscriber transcriber(*decoder_, gate, settings_.transcriber, [&] { return clock; },
                                     [&](const std::string& text, bool isRevision, double) {
                                         const auto& shown = stabilizer.show(text, isRevision, clock);
                                         if (shown != (run.reports.empty() ? std::string() : run.reports.back().text)) {
                                             run.reports.push_back({shown, isRevision});
                                         }
                                         return true;
                                     });
    constexpr std::size_t piece = engineSampleRate / 10;
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        clock += 0.1;
        if (!transcriber.process(samples.subspan(at, std::min(piece, samples.size() - at)))) return run;
        if (!transcriber.decodeOpenUtteranceIfDue()) return run;
    }
    const auto beforeTheStop = run.reports.size();
    const bool finished = transcriber.finish();
    run.reports.resize(beforeTheStop);
    if (finished) run.final = transcriber.transcript();
    return run;
}

std::string NeuralDecoding::whole(std::span<const float> samples) {
    return decoder_->decode(samples).value_or("(failed)");
}

}  // namespace velmora::testing
