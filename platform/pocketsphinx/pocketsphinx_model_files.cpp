/*
 * Works out where a pocketsphinx model's files lie and checks them against size limits. A folder
 * or a locale identifier is first turned into a set of paths. Both checks then walk the one list
 * built from those paths, so they cover the same files in the same order and report the first
 * fault in it.
 */
#include "platform/pocketsphinx/pocketsphinx_model_files.h"

#include <array>
#include <string_view>
#include <utility>


namespace velmora {

namespace {

const std::filesystem::path debianModel = "/usr/share/pocketsphinx/model/en-us";
constexpr std::array<std::string_view, 3> debianModelLocales = {"en_US", "en-US", "en"};

}  // namespace

// Only joins names onto `folder`; nothing here looks at the disk, so the paths may not exist.
PocketsphinxModelFiles pocketsphinxModelIn(const std::filesystem::path& folder) {
    return {folder / "acoustic", folder / "language.lm.bin", folder / "dictionary.dict"};
}

// The identifier must match a listed spelling exactly: "en_GB" gives none even with the Debian
// model installed. Only the model folder is tested, not the files in it.
std::optional<PocketsphinxModelFiles> debianModelFor(const std::string& identifier) {
    // With an error code, a failed lookup counts as no folder instead of throwing.
    std::error_code error;
    for (auto locale : debianModelLocales) {
        if (identifier == locale && std::filesystem::is_directory(debianModel, error)) {
            return PocketsphinxModelFiles{debianModel / "en-us", debianModel / "en-us.lm.bin",
                                          debianModel / "cmudict-en-us.dict"};
        }
    }
    return std::nullopt;
}

namespace {

// The files to check, in order, each with its kind.
std::vector<std::pair<std::filesystem::path, ModelFileKind>> checkedFiles(const PocketsphinxModelFiles& files,
                                                                          const ModelFileLimits& limits) {
    const auto acoustic = [&](const char* part) { return files.acousticModel / part; };
    std::vector<std::pair<std::filesystem::path, ModelFileKind>> checked = {
        {acoustic("mdef"), {limits.modelDefinition}},
        {acoustic("means"), {limits.gaussians}},
        {acoustic("variances"), {limits.gaussians}},
        {acoustic("transition_matrices"), {limits.transitionMatrices}},
        {acoustic("noisedict"), {limits.noiseDictionary}},
        {files.languageModel, {limits.languageModel}},
        {files.dictionary, {limits.dictionary}},
    };
    // Mixture weights come either compressed or plain; the engine takes the
    // compressed ones when it finds them.
    std::error_code error;
    // With neither file present the plain name is listed, so the missing weights still show up as
    // a fault.
    const auto weights = std::filesystem::exists(acoustic("sendump"), error) ? acoustic("sendump")
                                                                             : acoustic("mixture_weights");
    checked.push_back({weights, {limits.mixtureWeights}});
    // feat.params is optional, but the engine reads it whenever it is there.
    const auto features = acoustic("feat.params");
    // Listed only when present, since a listed file that is missing would fail the model.
    if (std::filesystem::exists(features, error)) checked.push_back({features, {limits.featureParameters}});
    return checked;
}

}  // namespace

std::optional<ModelFileFault> OpenedPocketsphinxModel::fault() const {
    for (const auto& file : files) {
        if (file.fault()) return file.fault();
    }
    return std::nullopt;
}

// Does not stop at a bad file: each listed file gets an entry, and fault() looks through them
// afterwards.
OpenedPocketsphinxModel openPocketsphinxModel(const PocketsphinxModelFiles& files, const ModelFileLimits& limits) {
    OpenedPocketsphinxModel model;
    for (const auto& [path, kind] : checkedFiles(files, limits)) model.files.emplace_back(path, kind);
    return model;
}

std::optional<ModelFileFault> pocketsphinxModelStatusFault(const PocketsphinxModelFiles& files,
                                                           const ModelFileLimits& limits) {
    for (const auto& [path, kind] : checkedFiles(files, limits)) {
        if (auto fault = modelFileStatusFault(path, kind)) return fault;
    }
    return std::nullopt;
}

}  // namespace velmora
