#pragma once

#include <memory>
#include <string>

#include "speech/engine_kit/loaded.h"
#include "speech/engine_kit/opened_model_file.h"
#include "speech/streaming/neural_settings.h"
#include "speech/streaming/voice_detector.h"

struct SherpaOnnxVoiceActivityDetector;

namespace velmora {

// The Silero voice activity detector, run by sherpa-onnx.
class SileroVoiceDetector final : public VoiceDetector {
public:
    // Loads the detector from its opened model file, or says why the file
    // failed its check. The libraries' messages must be silenced first
    // (asserted).
    static Loaded<SileroVoiceDetector> load(const OpenedModelFile& model, const VoiceDetectorSettings& settings,
                                              const RuntimeSettings& runtime, double longestSpeechSeconds);

    ~SileroVoiceDetector() override;
    SileroVoiceDetector(const SileroVoiceDetector&) = delete;
    SileroVoiceDetector& operator=(const SileroVoiceDetector&) = delete;

    void accept(std::span<const float> samples) override;
    bool hearsSpeech() const override;
    std::optional<SpeechSpan> takeEndedSpeech() override;
    void flush() override;

private:
    explicit SileroVoiceDetector(const SherpaOnnxVoiceActivityDetector* detector) : detector_(detector) {}

    const SherpaOnnxVoiceActivityDetector* detector_;
};

}  // namespace velmora
