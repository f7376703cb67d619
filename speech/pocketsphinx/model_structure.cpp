/*
 * Checks a model's files one after another and returns the first fault as a message. The model
 * definition and the shape of the means are read early, because later files are compared with
 * them: variances, features, transitions and mixture weights must all fit. The language model
 * comes last and is checked on its own. Messages use the installed paths, while reading goes
 * through the files already opened.
 */
#include "speech/pocketsphinx/model_structure.h"

#include <algorithm>
#include <cstdint>

#include "speech/engine_kit/opened_model_file.h"
#include "speech/pocketsphinx/feature_parameters.h"
#include "speech/pocketsphinx/language_model_file.h"
#include "speech/pocketsphinx/model_bytes.h"
#include "speech/pocketsphinx/model_definition.h"
#include "speech/pocketsphinx/senone_dump.h"
#include "speech/pocketsphinx/sphinx_parameter_file.h"

namespace velmora {

namespace {

namespace fs = std::filesystem;

// The engine's phonetically tied models share one codebook per base phone
// and support at most this many.
constexpr std::int32_t mostTiedCodebooks = 256;

std::string disagree(const fs::path& file, const fs::path& other, const std::string& what) {
    return "The speech model files " + file.string() + " and " + other.string() + " do not agree on " + what + ".";
}

// From each state the engine's models may only stay, move to the next state
// or skip one; it ends the process on any other transition.
bool transitionsFollowTopology(const SphinxParameters& matrices) {
    // Needs exactly three dimensions and the values kept in memory, matrix by matrix and row by
    // row. With 3 rows and 4 columns, matrix 2, row 1, column 3 is value (2 * 3 + 1) * 4 + 3 = 31.
    // The cast makes the index arithmetic wider than 32 bits.
    const auto count = matrices.dimensions[0], from = matrices.dimensions[1], to = matrices.dimensions[2];
    for (std::int32_t matrix = 0; matrix < count; ++matrix) {
        for (std::int32_t row = 0; row < from; ++row) {
            for (std::int32_t column = 0; column < to; ++column) {
                const float value = matrices.values[(static_cast<std::size_t>(matrix) * from + row) * to + column];
                // Row 1 may use columns 1, 2 and 3; a non-zero value in column 0 would lead back.
                const bool allowed = column >= row && column <= row + 2;
                // Written as a negated equality so that NaN, which equals nothing, is refused as
                // well.
                if (!allowed && !(value == 0.0f)) return false;
            }
        }
    }
    return true;
}

// The engine shares codebooks per base phone, or one among all senones, or
// gives each senone its own.
bool codebooksFit(std::int32_t codebooks, const ModelDefinition& definition) {
    // With 40 base phones and 2000 senones, 40, 1 and 2000 codebooks fit and 41 do not. Above the
    // tied limit, a count equal to the base phones passes only if it also equals the senones.
    const auto basePhones = static_cast<std::int32_t>(definition.basePhones.size());
    const bool tied = codebooks == basePhones && codebooks <= mostTiedCodebooks;
    return tied || codebooks == 1 || codebooks == definition.senones;
}

}  // namespace

std::optional<std::string> modelStructureFault(const OpenedPocketsphinxModel& model) {
    // Messages name the files by their paths; the checks read the opened ones.
    const auto& files = model.paths;
    const auto acoustic = [&](const char* name) { return files.acousticModel / name; };
    // Falls back to the plain path for a file that was not opened with the model, so an absent
    // optional file is looked up by name.
    const auto read = [&](const char* name) { return fs::path(model.readablePath(acoustic(name))); };

    const auto definition = readModelDefinition(read("mdef"));
    if (!definition.facts) return modelFileMessage(acoustic("mdef"), definition.fault);
    const auto features = readFeatureParameters(read("feat.params"));
    if (!features.facts) return modelFileMessage(acoustic("feat.params"), features.fault);

    const auto means = readSphinxParameters(read("means"), ParameterLayout::gaussians, ParameterValues::checked);
    if (!means.facts) return modelFileMessage(acoustic("means"), means.fault);
    const auto variances =
        readSphinxParameters(read("variances"), ParameterLayout::gaussians, ParameterValues::checked);
    if (!variances.facts) return modelFileMessage(acoustic("variances"), variances.fault);
    // A reference into `means`, which stays alive to the end of the function and serves the checks
    // below.
    const auto& shape = means.facts->dimensions;  // codebooks, streams, densities, stream lengths...
    if (variances.facts->dimensions != shape) return disagree(acoustic("means"), acoustic("variances"), "their shape");
    // Compares the stream lengths from the fourth dimension on, in number as well as value. A
    // shape of 1, 2, 8, 13, 26 needs feature streams of exactly 13 and 26.
    if (!std::equal(shape.begin() + 3, shape.end(), features.facts->streamLengths.begin(),
                    features.facts->streamLengths.end())) {
        return disagree(acoustic("means"), acoustic("feat.params"), "the feature streams");
    }
    if (!codebooksFit(shape[0], *definition.facts)) {
        return disagree(acoustic("means"), acoustic("mdef"), "the number of codebooks");
    }

    // The values are kept here because the topology check below reads them; the other parameter
    // files are only checked.
    const auto transitions = readSphinxParameters(read("transition_matrices"), ParameterLayout::threeDimensions,
                                                  ParameterValues::kept);
    if (!transitions.facts) return modelFileMessage(acoustic("transition_matrices"), transitions.fault);
    const auto states = definition.facts->statesPerPhone;
    // Each matrix has one row per emitting state and one column more, for leaving the phone. A
    // definition with 40 matrices and 3 states needs 40, 3, 4.
    if (transitions.facts->dimensions !=
        std::vector<std::int32_t>{definition.facts->transitionMatrices, states, states + 1}) {
        return disagree(acoustic("transition_matrices"), acoustic("mdef"), "the transition matrices");
    }
    if (!transitionsFollowTopology(*transitions.facts)) {
        return modelFileMessage(acoustic("transition_matrices"), "has transitions that go back or skip more than one state");
    }

    // The engine takes the compressed weights when both are there.
    if (fileSize(read("sendump"))) {
        // Takes streams, densities, senones in that order, whereas the plain weights below put the
        // senones first.
        const auto fault = senoneDumpFault(read("sendump"), {shape[1], shape[2], definition.facts->senones});
        if (!fault.empty()) return modelFileMessage(acoustic("sendump"), fault);
    } else {
        const auto weights = readSphinxParameters(read("mixture_weights"), ParameterLayout::threeDimensions,
                                                  ParameterValues::checked);
        if (!weights.facts) return modelFileMessage(acoustic("mixture_weights"), weights.fault);
        if (weights.facts->dimensions != std::vector<std::int32_t>{definition.facts->senones, shape[1], shape[2]}) {
            return disagree(acoustic("mixture_weights"), acoustic("mdef"), "the senones and densities");
        }
    }

    // An empty phrase means no fault, unlike the optionals and facts used above.
    if (const auto fault = languageModelFault(model.readablePath(files.languageModel)); !fault.empty()) {
        return modelFileMessage(files.languageModel, fault);
    }
    return std::nullopt;
}

}  // namespace velmora
