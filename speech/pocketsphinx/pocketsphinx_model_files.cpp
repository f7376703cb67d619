/*
 * Works out where a model's files are and checks that they can be used. One list, built from the
 * paths and limits, serves both the full opening before a load and the lighter status probe, so
 * the two look at files in the same order. Opening collects a result for each file, and the opened
 * model is then asked for its first fault or for the path to read a file by.
 */
#include "speech/pocketsphinx/pocketsphinx_model_files.h"

#include <array>
#include <string_view>


namespace velmora {

namespace {

const std::filesystem::path debianModel = "/usr/share/pocketsphinx/model/en-us";
constexpr std::array<std::string_view, 3> debianModelLocales = {"en_US", "en-US", "en"};

}  // namespace

PocketsphinxModelFiles pocketsphinxModelIn(const std::filesystem::path& folder) {
    return {folder / "acoustic", folder / "language.lm.bin", folder / "dictionary.dict"};
}

std::optional<PocketsphinxModelFiles> debianModelFor(const std::string& identifier) {
    std::error_code error;
    for (auto locale : debianModelLocales) {
        // The locale is compared first, so the disk is not touched for other identifiers. Matching
        // is exact: "en_GB" gets no model. The error overload makes a missing or unreachable
        // folder count as false instead of throwing.
        if (identifier == locale && std::filesystem::is_directory(debianModel, error)) {
            return PocketsphinxModelFiles{debianModel / "en-us", debianModel / "en-us.lm.bin",
                                          debianModel / "cmudict-en-us.dict"};
        }
    }
    return std::nullopt;
}

namespace {

// `argument` is not owned. It points to string literals, so it stays valid when copied into the
// opened model.
struct CheckedFile {
    const char* argument;  // the engine's, naming the file
    std::filesystem::path path;
    ModelFileKind kind;
};

// The files to check, in order.
std::vector<CheckedFile> checkedFiles(const PocketsphinxModelFiles& files, const ModelFileLimits& limits) {
    const auto acoustic = [&](const char* part) { return files.acousticModel / part; };
    // The order matters to the user: when several files are bad, the earliest in this list is the
    // one reported.
    std::vector<CheckedFile> checked = {
        {"-mdef", acoustic("mdef"), {limits.modelDefinition}},
        {"-mean", acoustic("means"), {limits.gaussians}},
        {"-var", acoustic("variances"), {limits.gaussians}},
        {"-tmat", acoustic("transition_matrices"), {limits.transitionMatrices}},
        {"-fdict", acoustic("noisedict"), {limits.noiseDictionary}},
        {"-lm", files.languageModel, {limits.languageModel}},
        {"-dict", files.dictionary, {limits.dictionary}},
    };
    // Mixture weights come either compressed or plain; the engine takes the
    // compressed ones when it finds them.
    std::error_code error;
    // If the lookup itself fails, the answer is false and the plain weights are listed. With
    // neither file there, the fault therefore names mixture_weights.
    if (std::filesystem::exists(acoustic("sendump"), error)) {
        checked.push_back({"-sendump", acoustic("sendump"), {limits.mixtureWeights}});
    } else {
        checked.push_back({"-mixw", acoustic("mixture_weights"), {limits.mixtureWeights}});
    }
    // feat.params is optional, but the engine reads it whenever it is there.
    const auto features = acoustic("feat.params");
    // Listed only when found, since a listed file that is missing would count as a fault.
    if (std::filesystem::exists(features, error)) {
        checked.push_back({"-featparams", features, {limits.featureParameters}});
    }
    return checked;
}

}  // namespace

std::optional<ModelFileFault> OpenedPocketsphinxModel::fault() const {
    // Opening does not stop at a bad file, so the faults are searched for here, in checking order.
    for (const auto& file : files) {
        if (file.opened.fault()) return file.opened.fault();
    }
    return std::nullopt;
}

std::string OpenedPocketsphinxModel::readablePath(const std::filesystem::path& path) const {
    for (const auto& file : files) {
        // Paths are compared as written, without resolving links or "..", so callers must build
        // them from `paths` as the list did. A file with a fault has no usable descriptor and
        // falls through to its plain path.
        if (file.opened.path() == path && !file.opened.fault()) return file.opened.descriptorPath();
    }
    return path.string();
}

OpenedPocketsphinxModel openPocketsphinxModel(const PocketsphinxModelFiles& files, const ModelFileLimits& limits) {
    OpenedPocketsphinxModel model{files, {}};
    for (const auto& file : checkedFiles(files, limits)) {
        // The file is opened in place within the list and kept there, fault or not, so that the
        // load can use the same descriptors.
        model.files.push_back({file.argument, OpenedModelFile(file.path, file.kind)});
    }
    return model;
}

std::optional<ModelFileFault> pocketsphinxModelStatusFault(const PocketsphinxModelFiles& files,
                                                           const ModelFileLimits& limits) {
    for (const auto& file : checkedFiles(files, limits)) {
        // Stops at the first fault, as nothing is kept for later use.
        if (auto fault = modelFileStatusFault(file.path, file.kind)) return fault;
    }
    return std::nullopt;
}

}  // namespace velmora
