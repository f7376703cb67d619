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

// The first file that is missing or cannot be read; none when all can.
std::optional<std::filesystem::path> firstUnreadableFile(const NeuralModelFiles& files);
// What is wrong with the files before the engine reads them, or none: a file
// that is not a regular one, too small or too large for its kind, or not in
// its kind's format. The engine would print on stderr and load nothing, or
// read a huge file whole.
std::optional<std::string> neuralModelFault(const NeuralModelFiles& files);

}  // namespace velmora
