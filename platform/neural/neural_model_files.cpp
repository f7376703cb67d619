#include "platform/neural/neural_model_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <string_view>

namespace velmora {

namespace {

struct FileKind {
    std::uintmax_t smallest;
    std::uintmax_t largest;
    // Bytes 4 to 8 of an ONNX Runtime format file name the format.
    bool ortFormat;
};

constexpr std::uintmax_t MiB = 1024 * 1024;
constexpr FileKind encoderKind{64 * 1024, 512 * MiB, true};
constexpr FileKind decoderKind{64 * 1024, 1024 * MiB, true};
constexpr FileKind tokenizerKind{1024, 16 * MiB, false};
constexpr FileKind voiceActivityKind{64 * 1024, 64 * MiB, false};

bool readable(const std::filesystem::path& path) { return ::access(path.c_str(), R_OK) == 0; }

// Opened without blocking, so a FIFO in place of a model file is refused
// rather than waited on.
std::optional<std::string> fault(const std::filesystem::path& path, FileKind kind) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return "The speech model file " + path.string() + " is missing or unreadable.";
    struct stat status {};
    std::array<char, 8> head{};
    const bool statted = ::fstat(fd, &status) == 0;
    const bool headRead = statted && S_ISREG(status.st_mode) && ::pread(fd, head.data(), head.size(), 0) == 8;
    ::close(fd);
    if (!statted || !S_ISREG(status.st_mode)) return "The speech model file " + path.string() + " is not a file.";
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    if (size < kind.smallest || size > kind.largest || !headRead) {
        return "The speech model file " + path.string() + " has a size no such file has.";
    }
    if (kind.ortFormat && std::string_view(head.data() + 4, 4) != "ORTM") {
        return "The speech model file " + path.string() + " is not in ONNX Runtime's format.";
    }
    return std::nullopt;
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

std::optional<std::filesystem::path> firstUnreadableFile(const NeuralModelFiles& files) {
    for (const auto* path : {&files.encoder, &files.decoder, &files.tokenizer, &files.voiceActivity}) {
        if (!readable(*path)) return *path;
    }
    return std::nullopt;
}

std::optional<std::string> neuralModelFault(const NeuralModelFiles& files) {
    for (const auto& [path, kind] : {std::pair{&files.encoder, encoderKind}, std::pair{&files.decoder, decoderKind},
                                     std::pair{&files.tokenizer, tokenizerKind},
                                     std::pair{&files.voiceActivity, voiceActivityKind}}) {
        if (auto found = fault(*path, kind)) return found;
    }
    return std::nullopt;
}

}  // namespace velmora
