#include "platform/speech/model_files.h"

#include <unistd.h>

#include <array>

namespace velmora {

namespace {

bool readableFile(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), R_OK) == 0;
}

}  // namespace

std::optional<std::filesystem::path> firstUnreadableFile(const ModelFiles& files) {
    static constexpr std::array acousticParts = {"mdef", "means", "variances", "transition_matrices", "noisedict"};
    for (const char* part : acousticParts) {
        const auto path = files.acousticModel / part;
        if (!readableFile(path)) return path;
    }
    // Mixture weights come either compressed or plain.
    const auto sendump = files.acousticModel / "sendump";
    const auto mixtureWeights = files.acousticModel / "mixture_weights";
    if (!readableFile(sendump) && !readableFile(mixtureWeights)) return mixtureWeights;
    for (const auto& path : {files.languageModel, files.dictionary}) {
        if (!readableFile(path)) return path;
    }
    return std::nullopt;
}

}  // namespace velmora
