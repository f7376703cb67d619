#include "platform/neural/neural_model_files.h"

#include <unistd.h>

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/recognition/model_file_check.h"

namespace velmora {

namespace {

struct FileKind {
    std::filesystem::path NeuralModelFiles::*file;
    std::uint64_t largest;
    // Bytes 4 to 8 of an ONNX Runtime format file name the format.
    bool ortFormat;
};

// Each limit is several times the largest real file of its kind: Moonshine
// Tiny's tokenizer holds 250 kB (its 32768 tokens), and every Moonshine
// model shares that vocabulary; a larger one is padding, which the reader
// would turn into millions of empty tokens.
constexpr std::uint64_t MiB = 1024 * 1024;
constexpr std::array<FileKind, 4> kinds = {{{&NeuralModelFiles::encoder, 512 * MiB, true},
                                            {&NeuralModelFiles::decoder, 1024 * MiB, true},
                                            {&NeuralModelFiles::tokenizer, 1 * MiB, false},
                                            {&NeuralModelFiles::voiceActivity, 64 * MiB, false}}};

std::string faultText(const std::filesystem::path& path, ModelFileFault fault, std::uint64_t largest) {
    return "The speech model file " + path.string() + " " + describe(fault, largest) + ".";
}

bool inOrtFormat(const std::filesystem::path& path) {
    const int fd = openModelFile(path);
    if (fd < 0) return false;
    std::array<char, 8> head{};
    const bool read = ::pread(fd, head.data(), head.size(), 0) == static_cast<ssize_t>(head.size());
    ::close(fd);
    return read && std::string_view(head.data() + 4, 4) == "ORTM";
}

}  // namespace

NeuralModelFiles neuralModelIn(const std::filesystem::path& folder) {
    return {folder / "encoder_model.ort", folder / "decoder_model_merged.ort", folder / "tokenizer.bin",
            folder / "voice_activity.onnx"};
}

bool holdsNeuralModel(const std::filesystem::path& folder) {
    std::error_code error;
    return std::filesystem::exists(neuralModelIn(folder).encoder, error);
}

std::optional<std::string> neuralModelStatusFault(const NeuralModelFiles& files) {
    for (const auto& kind : kinds) {
        const auto& path = files.*kind.file;
        if (const auto fault = modelFileStatusFault(path, kind.largest)) return faultText(path, *fault, kind.largest);
    }
    return std::nullopt;
}

std::optional<std::string> neuralModelFault(const NeuralModelFiles& files) {
    for (const auto& kind : kinds) {
        const auto& path = files.*kind.file;
        if (const auto fault = modelFileFault(path, kind.largest)) return faultText(path, *fault, kind.largest);
        if (kind.ortFormat && !inOrtFormat(path)) {
            return "The speech model file " + path.string() + " is not in ONNX Runtime's format.";
        }
    }
    return std::nullopt;
}

}  // namespace velmora
