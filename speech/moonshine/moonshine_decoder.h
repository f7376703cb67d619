#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "speech/engine_kit/loaded.h"
#include "speech/engine_kit/ort_session.h"
#include "speech/moonshine/neural_model_files.h"
#include "speech/streaming/neural_settings.h"
#include "speech/streaming/segment_decoder.h"

namespace velmora {

// What a decode's own tokens say of it: the mean log probability of the
// tokens chosen (the end token too, when the decode reached it), and how
// many tokens it wrote. Both zero before the first decode and after a
// failed one.
struct TokenEvidence {
    double meanLogProbability = 0.0;
    std::size_t tokens = 0;
};

// Moonshine on ONNX Runtime: each decode is one whole stretch of audio, with
// punctuation and capitals. The encoder over the samples as they are, then
// greedy decoding with the merged decoder's cache, at most 15 tokens for
// each 384 samples the encoder's frames stand for. Used on one thread.
class MoonshineDecoder final : public SegmentDecoder {
public:
    // Loads the model from the bytes of the opened files (none with a fault;
    // no file is opened again by its path) and decodes a faint tone once, so
    // a model that loads but cannot decode fails here. The libraries'
    // messages must be silenced first (asserted).
    static Loaded<MoonshineDecoder> load(const OpenedNeuralModel& model, const RuntimeSettings& runtime);

    std::optional<std::string> decode(std::span<const float> samples) override;
    // Moonshine is never the reviser: it does not say.
    std::vector<HeardWord> lastHeardWords() const override { return {}; }

    // What the last decode's tokens said of it.
    const TokenEvidence& lastEvidence() const { return evidence_; }

private:
    MoonshineDecoder(std::unique_ptr<OnnxSession> encoder, std::unique_ptr<OnnxSession> decoder,
                     std::vector<std::string> vocabulary, std::size_t layers);
    // The decoder's tokens for the encoder's frames and the mask over the
    // samples, none when it failed.
    std::optional<std::vector<std::int32_t>> generate(OrtValue* hidden, std::int64_t frames, const OrtValue* audioMask);

    std::unique_ptr<OnnxSession> encoder_;
    std::unique_ptr<OnnxSession> decoder_;
    std::vector<std::string> vocabulary_;
    std::size_t layers_;
    TokenEvidence evidence_;
};

}  // namespace velmora
