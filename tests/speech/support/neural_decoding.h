#pragma once

#include <memory>

#include "speech/moonshine/moonshine_decoder.h"
#include "speech/moonshine/neural_model_files.h"
#include "speech/streaming/neural_settings.h"
#include "tests/speech/support/streamed_decoding.h"

namespace velmora::testing {

// The neural engine's decoder, loaded once from `files`.
class NeuralDecoding final : public StreamedDecoding {
public:
    // Loads the model; `loaded()` says whether it could.
    NeuralDecoding(const NeuralModelFiles& files, const NeuralSettings& settings);

    bool loaded() const override { return decoder_ != nullptr; }

protected:
    SegmentDecoder& segmentDecoder() override { return *decoder_; }
    const OpenedModelFile& voiceActivity() const override { return model_.voiceActivity; }
    const NeuralSettings& neuralSettings() const override { return settings_; }

private:
    OpenedNeuralModel model_;
    NeuralSettings settings_;
    std::unique_ptr<MoonshineDecoder> decoder_;
};

}  // namespace velmora::testing
