#pragma once

#include <memory>
#include <string>

#include "speech/engine_kit/loaded.h"
#include "speech/moonshine/neural_model_files.h"
#include "speech/streaming/neural_settings.h"
#include "speech/streaming/segment_decoder.h"

struct SherpaOnnxOfflineRecognizer;

namespace velmora {

// Moonshine, run by sherpa-onnx's offline recognizer: each decode is one
// whole stretch of audio, with punctuation and capitals.
class MoonshineDecoder final : public SegmentDecoder {
public:
    // Loads the model from the opened files (none with a fault) and
    // decodes a faint tone once, so a model that loads but cannot decode
    // fails here. The libraries' messages must be silenced first (asserted).
    static Loaded<MoonshineDecoder> load(const OpenedNeuralModel& model, const RuntimeSettings& runtime);

    ~MoonshineDecoder() override;
    MoonshineDecoder(const MoonshineDecoder&) = delete;
    MoonshineDecoder& operator=(const MoonshineDecoder&) = delete;

    std::optional<std::string> decode(std::span<const float> samples) override;

private:
    explicit MoonshineDecoder(const SherpaOnnxOfflineRecognizer* recognizer) : recognizer_(recognizer) {}

    const SherpaOnnxOfflineRecognizer* recognizer_;
};

}  // namespace velmora
