#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace velmora {

// The three parts of an installed pocketsphinx model.
struct ModelFiles {
    std::filesystem::path acousticModel;  // directory: mdef, means, variances, ...
    std::filesystem::path languageModel;
    std::filesystem::path dictionary;
};

// The first part the engine would fail to read, or none when all can be read.
// The engine ends the process on some missing acoustic files instead of
// reporting them, so this runs before every load.
std::optional<std::filesystem::path> firstUnreadableFile(const ModelFiles& files);

}  // namespace velmora
