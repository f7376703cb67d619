/*
 * Wraps the sherpa-onnx voice activity detector. load() turns the settings into the library's
 * config and creates the detector, accept() feeds it samples, and takeEndedSpeech() empties its
 * queue of finished segments one call at a time. Only the segments' positions are passed on, as
 * start and end sample counts; their audio is not.
 */
#include "speech/streaming/silero_voice_detector.h"

#include <sherpa-onnx/c-api/c-api.h>

#include <algorithm>
#include <cassert>

#include "dictation/ports/audio_format.h"
#include "speech/engine_kit/library_messages.h"
#include "speech/recognition/engine_audio.h"

namespace velmora {

namespace {

// The detector's own buffer of speech it has not been asked for, in seconds;
// spans are taken as soon as they end, so it stays short.
constexpr float bufferSeconds = 60;

}  // namespace

Loaded<SileroVoiceDetector> SileroVoiceDetector::load(const OpenedModelFile& model,
                                                      const VoiceDetectorSettings& settings,
                                                      const RuntimeSettings& runtime, double longestSpeechSeconds) {
    assert(libraryMessagesSilenced());
    if (model.fault()) return {nullptr, model.fault()->message};
    // The config holds only a pointer to these characters, so the string has to live until the
    // detector is created.
    const std::string path = model.descriptorPath();
    SherpaOnnxVadModelConfig config{};
    config.silero_vad.model = path.c_str();
    config.silero_vad.threshold = settings.speechThreshold;
    config.silero_vad.min_silence_duration = static_cast<float>(settings.pauseSeconds);
    config.silero_vad.min_speech_duration = static_cast<float>(settings.shortestSpeechSeconds);
    config.silero_vad.window_size = 512;
    // Bounds a single stretch of speech inside the library too, so speech without a pause still
    // comes out as segments.
    config.silero_vad.max_speech_duration = static_cast<float>(longestSpeechSeconds);
    config.sample_rate = engineSampleRate;
    config.num_threads = runtime.threads;
    config.provider = "cpu";

    // The message count is taken right before the creation: a message written during it counts as
    // a failed load even when a detector came back, and that detector is then destroyed.
    const auto logged = libraryMessagesWritten();
    const SherpaOnnxVoiceActivityDetector* detector = SherpaOnnxCreateVoiceActivityDetector(&config, bufferSeconds);
    if (detector == nullptr || libraryMessagesWritten() != logged) {
        if (detector != nullptr) SherpaOnnxDestroyVoiceActivityDetector(detector);
        return {nullptr, "The voice activity model " + model.path().string() + " could not be loaded."};
    }
    return {std::unique_ptr<SileroVoiceDetector>(new SileroVoiceDetector(detector)), {}};
}

SileroVoiceDetector::~SileroVoiceDetector() { SherpaOnnxDestroyVoiceActivityDetector(detector_); }

void SileroVoiceDetector::accept(std::span<const float> samples) {
    SherpaOnnxVoiceActivityDetectorAcceptWaveform(detector_, samples.data(), static_cast<int32_t>(samples.size()));
}

bool SileroVoiceDetector::hearsSpeech() const { return SherpaOnnxVoiceActivityDetectorDetected(detector_) != 0; }

std::optional<SpeechSpan> SileroVoiceDetector::takeEndedSpeech() {
    // A segment the library fails to hand over is dropped, not taken for the end.
    while (!SherpaOnnxVoiceActivityDetectorEmpty(detector_)) {
        const SherpaOnnxSpeechSegment* segment = SherpaOnnxVoiceActivityDetectorFront(detector_);
        std::optional<SpeechSpan> span;
        if (segment != nullptr) {
            // Negative values are raised to 0 before the unsigned cast, which would otherwise turn
            // them into huge positions. A start of 16000 with 8000 samples gives the span 16000 to
            // 24000.
            const auto start = static_cast<std::uint64_t>(std::max<std::int64_t>(0, segment->start));
            span = SpeechSpan{start, start + static_cast<std::uint64_t>(std::max<std::int64_t>(0, segment->n))};
            SherpaOnnxDestroySpeechSegment(segment);
        }
        // Popped even when no segment was handed over, since the loop would otherwise meet the
        // same entry again and not end.
        SherpaOnnxVoiceActivityDetectorPop(detector_);
        if (span) return span;
    }
    return std::nullopt;
}

// Speech still open when the audio stops becomes a segment here, for takeEndedSpeech() to collect.
void SileroVoiceDetector::flush() { SherpaOnnxVoiceActivityDetectorFlush(detector_); }

}  // namespace velmora
