#pragma once

#include <filesystem>
#include <optional>
#include <string>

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

// What keeps the model from being used, from the files' status alone (cheap
// enough for the probe): a file missing, unreadable, not a regular file, or
// larger than its kind can be. None when all pass.
std::optional<std::string> neuralModelStatusFault(const NeuralModelFiles& files);
// The same checks on the files opened (without blocking on a FIFO), as a load
// does them, and that the encoder and decoder are in ONNX Runtime's format.
std::optional<std::string> neuralModelFault(const NeuralModelFiles& files);

}  // namespace velmora
