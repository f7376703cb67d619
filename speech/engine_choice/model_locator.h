#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "speech/moonshine/neural_model_files.h"
#include "speech/pocketsphinx/pocketsphinx_model_files.h"
#include "speech/whisper/whisper_recognition.h"

namespace velmora {

// An installed model, and so the engine that runs it.
using InstalledModel = std::variant<NeuralModelFiles, PocketsphinxModelFiles, MultilingualModel>;

// Finds the model installed for a locale identifier without opening it.
//
// A model for <id> is a folder <data dir>/velmora-speech/models/<id>/. A
// folder holding a neural model (see `holdsNeuralModel`) is run by the neural
// engine; any other by pocketsphinx (see `pocketsphinxModelIn`); each engine
// owns its folder's layout. Data directories are searched in the order
// given, first for the identifier itself, then for its language alone ("en"
// for "en_GB" or "en-AU"). Debian's US English pocketsphinx model serves its
// locales when no folder does (see `debianModelFor`). Any other locale whose
// language the multilingual model folder, <data dir>/velmora-speech/models/
// multilingual/, lists among those it serves (`whisperLanguagesIn`) is run
// by the multilingual engine in that language; the first such folder found
// decides, and one whose list cannot be read serves none.
class ModelLocator {
public:
    explicit ModelLocator(std::vector<std::filesystem::path> dataDirectories);

    // None when no model is installed for `identifier`, or when the identifier
    // could not safely be a single path component.
    std::optional<InstalledModel> locate(const std::string& identifier) const;
    // For an English identifier, the first multilingual model folder's in
    // English, whatever languages it serves on its own: the reviser of the
    // English engine in a loud room. None for other languages.
    std::optional<MultilingualModel> englishReviser(const std::string& identifier) const;

private:
    std::optional<InstalledModel> locateFolder(const std::string& name) const;
    std::optional<InstalledModel> locateMultilingual(const std::string& identifier) const;

    std::vector<std::filesystem::path> dataDirectories_;
};

// Where models are looked for: the XDG data directories of this process's
// environment, then the data directory of the installation this program
// belongs to (<prefix>/share for <prefix>/libexec/velmora-speech/), where
// the English model is installed beside the tool.
std::vector<std::filesystem::path> modelDataDirectories();

}  // namespace velmora
