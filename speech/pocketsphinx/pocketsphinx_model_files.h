#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "speech/engine_kit/opened_model_file.h"

namespace velmora {

// The three parts of an installed pocketsphinx model.
struct PocketsphinxModelFiles {
    std::filesystem::path acousticModel;  // directory: mdef, means, variances, ...
    std::filesystem::path languageModel;
    std::filesystem::path dictionary;
};

// The pocketsphinx model of a model folder: `acoustic/` (the acoustic model
// directory), `language.lm.bin` (the n-gram language model) and
// `dictionary.dict` (the pronunciation dictionary).
PocketsphinxModelFiles pocketsphinxModelIn(const std::filesystem::path& folder);
// Debian's US English model, when it is installed and `identifier` is one of
// the locales it serves ("en_US", "en-US", "en").
std::optional<PocketsphinxModelFiles> debianModelFor(const std::string& identifier);

// The most bytes each kind of model file may hold: several times the largest
// model of its kind, far below what would exhaust memory (Debian's model:
// feat.params 230 B, mdef 3 MB, means 0.8 MB, sendump 2 MB, language model
// 27 MB, dictionary 3.3 MB).
struct ModelFileLimits {
    std::uint64_t featureParameters = 64 * 1024;
    std::uint64_t noiseDictionary = 1 << 20;
    std::uint64_t transitionMatrices = 16 << 20;
    std::uint64_t modelDefinition = 64 << 20;
    std::uint64_t gaussians = 256 << 20;       // means, variances
    std::uint64_t mixtureWeights = 256 << 20;  // sendump, mixture_weights
    std::uint64_t dictionary = 64 << 20;
    std::uint64_t languageModel = 512 << 20;
};

// The model's files opened and checked, each once: each required file (and
// feat.params when there is one) a regular file we may read, within its
// limit. The engine ends the process on some missing acoustic files instead
// of reporting them, blocks on a FIFO and reads a huge file whole, so this
// runs before every load, and the load reads these descriptors.
struct OpenedPocketsphinxModel {
    // A file, and the engine's argument that names it ("-mdef").
    struct File {
        const char* argument;
        OpenedModelFile opened;
    };
    PocketsphinxModelFiles paths;  // for messages, and the acoustic folder's other files
    std::vector<File> files;       // in the order they were checked

    // The first file's fault; none when all are open.
    std::optional<ModelFileFault> fault() const;
    // The path to read `path` by: its descriptor's when it was opened here,
    // else `path` itself.
    std::string readablePath(const std::filesystem::path& path) const;
};
OpenedPocketsphinxModel openPocketsphinxModel(const PocketsphinxModelFiles& files, const ModelFileLimits& limits = {});

// The same checks from the files' status alone (the probe, whether a
// recognizer is available): the first fault, or none when all pass.
std::optional<ModelFileFault> pocketsphinxModelStatusFault(const PocketsphinxModelFiles& files,
                                                           const ModelFileLimits& limits = {});

}  // namespace velmora
