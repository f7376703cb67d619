#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/speech/model_files.h"

namespace velmora {

// Finds the model installed for a locale identifier without opening it.
//
// A model for <id> is a folder <data dir>/velmora-speech/models/<id>/ holding
// `acoustic/` (the acoustic model directory), `language.lm.bin` (the n-gram
// language model) and `dictionary.dict` (the pronunciation dictionary). Data
// directories are searched in the order given; Debian's US English model
// serves "en_US", "en-US" and "en" when no folder does.
class ModelLocator {
public:
    explicit ModelLocator(std::vector<std::filesystem::path> dataDirectories);

    // None when no model is installed for `identifier`, or when the identifier
    // could not safely be a single path component.
    std::optional<ModelFiles> locate(const std::string& identifier) const;

private:
    std::vector<std::filesystem::path> dataDirectories_;
};

}  // namespace velmora
