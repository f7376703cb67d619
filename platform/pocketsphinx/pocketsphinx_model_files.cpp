/*
 * Turns a model location into the paths of its parts and checks those files before the engine
 * reads them. The two lookup functions fill the same struct from different folder layouts, and
 * firstFaultyFile walks it in a fixed order and stops at the first fault. The lookups do not judge
 * the files themselves, so their result still has to go through that check before a load.
 */
#include "platform/pocketsphinx/pocketsphinx_model_files.h"

#include <array>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/recognition/model_file_check.h"

namespace velmora {

namespace {

// Built during static initialisation, so debianModelFor must not run from another file's static
// initialiser.
const std::filesystem::path debianModel = "/usr/share/pocketsphinx/model/en-us";
constexpr std::array<std::string_view, 3> debianModelLocales = {"en_US", "en-US", "en"};

}  // namespace

PocketsphinxModelFiles pocketsphinxModelIn(const std::filesystem::path& folder) {
    return {folder / "acoustic", folder / "language.lm.bin", folder / "dictionary.dict"};
}

std::optional<PocketsphinxModelFiles> debianModelFor(const std::string& identifier) {
    std::error_code error;
    for (auto locale : debianModelLocales) {
        // The match is exact, so "en_GB" or "en_us" yields none, and the disk is looked at just
        // for a matching locale. The error_code overload makes a failed lookup count as not
        // installed instead of throwing.
        if (identifier == locale && std::filesystem::is_directory(debianModel, error)) {
            return PocketsphinxModelFiles{debianModel / "en-us", debianModel / "en-us.lm.bin",
                                          debianModel / "cmudict-en-us.dict"};
        }
    }
    return std::nullopt;
}

std::optional<FaultyModelFile> firstFaultyFile(const PocketsphinxModelFiles& files, ModelFileLook look,
                                               const ModelFileLimits& limits) {
    const auto faultOf = [look](const std::filesystem::path& path, std::uint64_t maxBytes) {
        return look == ModelFileLook::status ? modelFileStatusFault(path, maxBytes) : modelFileFault(path, maxBytes);
    };
    const auto acoustic = [&](const char* part) { return files.acousticModel / part; };
    // The order decides which fault is reported: with means and the dictionary both missing, means
    // is named.
    const std::vector<std::pair<std::filesystem::path, std::uint64_t>> required = {
        {acoustic("mdef"), limits.modelDefinition},
        {acoustic("means"), limits.gaussians},
        {acoustic("variances"), limits.gaussians},
        {acoustic("transition_matrices"), limits.transitionMatrices},
        {acoustic("noisedict"), limits.noiseDictionary},
        {files.languageModel, limits.languageModel},
        {files.dictionary, limits.dictionary},
    };
    for (const auto& [path, maxBytes] : required) {
        if (const auto fault = faultOf(path, maxBytes)) return FaultyModelFile{path, describe(*fault, maxBytes)};
    }
    // Mixture weights come either compressed or plain; the engine takes the
    // compressed ones when it finds them.
    std::error_code error;
    // When neither file exists, or the lookup of sendump fails, mixture_weights is picked, so the
    // fault reported below names that file.
    const auto weights = std::filesystem::exists(acoustic("sendump"), error) ? acoustic("sendump")
                                                                             : acoustic("mixture_weights");
    if (const auto fault = faultOf(weights, limits.mixtureWeights)) {
        return FaultyModelFile{weights, describe(*fault, limits.mixtureWeights)};
    }
    // feat.params is optional, but the engine reads it whenever it is there.
    const auto features = acoustic("feat.params");
    if (std::filesystem::exists(features, error)) {
        if (const auto fault = faultOf(features, limits.featureParameters)) {
            return FaultyModelFile{features, describe(*fault, limits.featureParameters)};
        }
    }
    return std::nullopt;
}

}  // namespace velmora
