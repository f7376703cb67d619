/*
 * Goes through the files of a model in a fixed order and returns the first one at fault, with a
 * description, or none. The required files come first, then whichever mixture weights are present,
 * then the optional feature parameters. Each file has its own size limit, which is used both for
 * the check and for the wording of the fault.
 */
#include "platform/speech/model_files.h"

#include <utility>
#include <vector>

#include "platform/model_file_check.h"

namespace velmora {

std::optional<FaultyModelFile> firstFaultyFile(const ModelFiles& files, ModelFileLook look,
                                               const ModelFileLimits& limits) {
    // `look` selects between the two checks here, so the rest of the function is the same for
    // both.
    const auto faultOf = [look](const std::filesystem::path& path, std::uint64_t maxBytes) {
        return look == ModelFileLook::status ? modelFileStatusFault(path, maxBytes) : modelFileFault(path, maxBytes);
    };
    const auto acoustic = [&](const char* part) { return files.acousticModel / part; };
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
    // With neither file there, the plain name is checked and reported. The error code overload
    // makes a failed lookup count as absent instead of throwing.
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
