#include "speech/moonshine/neural_model_files.h"

#include <cstdint>
#include <utility>

namespace velmora {

namespace {

// Each limit is tight to the real files, with room for Moonshine's larger
// models (Base has about 2.3 times Tiny's weights) even stored as 32-bit
// floats: Tiny's encoder is 13 MB and its merged decoder 30 MB, so a
// sparse or padded gigabyte is refused before a reader allocates it.
// Moonshine Tiny's tokenizer holds 250 kB (its 32768 tokens), and every
// Moonshine model shares that vocabulary; a larger one is padding, which the
// reader would turn into millions of empty tokens. The voice activity model
// is 2.2 MB. Bytes 4 to 8 of an ONNX Runtime format file name the format.
constexpr std::uint64_t MiB = 1024 * 1024;
constexpr ModelFileKind encoderKind{128 * MiB, "ORTM", 4, "ONNX Runtime's format"};
constexpr ModelFileKind decoderKind{256 * MiB, "ORTM", 4, "ONNX Runtime's format"};
constexpr ModelFileKind tokenizerKind{1 * MiB};
constexpr ModelFileKind voiceActivityKind{16 * MiB};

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
