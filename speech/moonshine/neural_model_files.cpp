#include "speech/moonshine/neural_model_files.h"

#include <cstdint>
#include <utility>

namespace velmora {

namespace {

// Each limit is several times the largest real file of its kind: Moonshine
// Tiny's tokenizer holds 250 kB (its 32768 tokens), and every Moonshine
// model shares that vocabulary; a larger one is padding, which the reader
// would turn into millions of empty tokens. Bytes 4 to 8 of an ONNX Runtime
// format file name the format.
constexpr std::uint64_t MiB = 1024 * 1024;
constexpr ModelFileKind encoderKind{512 * MiB, "ORTM", 4, "ONNX Runtime's format"};
constexpr ModelFileKind decoderKind{1024 * MiB, "ORTM", 4, "ONNX Runtime's format"};
constexpr ModelFileKind tokenizerKind{1 * MiB};
constexpr ModelFileKind voiceActivityKind{64 * MiB};

}  // namespace

NeuralModelFiles neuralModelIn(const std::filesystem::path& folder) {
    return {folder / "encoder_model.ort", folder / "decoder_model_merged.ort", folder / "tokenizer.bin",
            folder / "voice_activity.onnx"};
}

bool holdsNeuralModel(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::exists(neuralModelIn(folder).encoder, error);
}

std::optional<ModelFileFault> OpenedNeuralModel::fault() const {
    for (const auto* file : {&encoder, &decoder, &tokenizer, &voiceActivity}) {
        if (file->fault()) return file->fault();
    }
    return std::nullopt;
}

OpenedNeuralModel openNeuralModel(const NeuralModelFiles& files) {
    return {{files.encoder, encoderKind},
            {files.decoder, decoderKind},
            {files.tokenizer, tokenizerKind},
            {files.voiceActivity, voiceActivityKind}};
}

std::optional<ModelFileFault> neuralModelStatusFault(const NeuralModelFiles& files) {
    for (const auto& [path, kind] : {std::pair{&files.encoder, &encoderKind}, std::pair{&files.decoder, &decoderKind},
                                     std::pair{&files.tokenizer, &tokenizerKind},
                                     std::pair{&files.voiceActivity, &voiceActivityKind}}) {
        if (auto fault = modelFileStatusFault(*path, *kind)) return fault;
    }
    return std::nullopt;
}

}  // namespace velmora
