#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "speech/engine_kit/opened_model_file.h"

namespace velmora {

// The files of an installed neural model: Moonshine's encoder and merged
// decoder (ONNX Runtime format), its tokenizer, and the voice activity
// detector that cuts the speech into utterances.
struct NeuralModelFiles {
    std::filesystem::path encoder;
    std::filesystem::path decoder;
    std::filesystem::path tokenizer;
    std::filesystem::path voiceActivity;

    bool operator==(const NeuralModelFiles&) const = default;
};

// The files a model folder holds when it is a neural one.
NeuralModelFiles neuralModelIn(const std::filesystem::path& folder);
// Whether a model folder is a neural one: it holds the encoder.
bool holdsNeuralModel(const std::filesystem::path& folder);

// The model's files opened and checked, each once, for the engines to load
// from: every file a regular file we may read, not empty, within its kind's
// size, the encoder and decoder in ONNX Runtime's format.
struct OpenedNeuralModel {
    OpenedModelFile encoder;
    OpenedModelFile decoder;
    OpenedModelFile tokenizer;
    OpenedModelFile voiceActivity;

    // The first file's fault, in the order above; none when all are open.
    std::optional<ModelFileFault> fault() const;
};
OpenedNeuralModel openNeuralModel(const NeuralModelFiles& files);

// The same checks from the files' status alone (cheap enough for the probe),
// without the format: the first fault, or none when all pass.
std::optional<ModelFileFault> neuralModelStatusFault(const NeuralModelFiles& files);

}  // namespace velmora
