#include "tests/speech/whisper/whisper_decoding.h"

#include "speech/streaming/faint_audio_gate.h"
#include "speech/streaming/silero_voice_detector.h"
#include "speech/streaming/streaming_transcriber.h"

namespace velmora::testing {

WhisperDecoding::WhisperDecoding(std::string_view language, const MultilingualSettings& settings)
    : model_(openWhisperModel(whisperModelIn(VELMORA_MULTILINGUAL_MODEL))), settings_(settings) {
    decoder_ = WhisperDecoder::load(model_, language, settings.whisper, settings.neural.runtime).part;
}

std::string WhisperDecoding::streamed(std::span<const float> samples) {
    const auto& settings = settings_.neural;
    auto detector = SileroVoiceDetector::load(model_.voiceActivity, settings.detector, settings.runtime,
                                              settings.transcriber.longestUtteranceSeconds);
    if (!detector.part) return "(failed)";
    FaintAudioGate gate(*detector.part, settings.detector.faintAudioFloor);
    double clock = 0;
    StreamingTranscriber transcriber(*decoder_, gate, settings.transcriber, [&] { return clock; },
                                     [](const std::string&, bool, double) { return true; });
    constexpr std::size_t piece = engineSampleRate / 10;
    for (std::size_t at = 0; at < samples.size(); at += piece) {
        clock += 0.1;
        if (!transcriber.process(samples.subspan(at, std::min(piece, samples.size() - at)))) return "(failed)";
        if (!transcriber.decodeOpenUtteranceIfDue()) return "(failed)";
    }
    if (!transcriber.finish()) return "(failed)";
    return transcriber.transcript();
}

std::string WhisperDecoding::whole(std::span<const float> samples) {
    return decoder_->decode(samples).value_or("(failed)");
}

}  // namespace velmora::testing
