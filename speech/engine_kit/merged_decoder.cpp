/*
 * Recognises a merged decoder by its tensor names and lays out the name lists it is run with. The
 * layer check spells every expected cache tensor with the two name builders and compares the lists
 * with the session's own. The run lists are then picked by position alone, so they hold only for a
 * decoder and layer count that this check accepted.
 */
#include "speech/engine_kit/merged_decoder.h"

namespace velmora {

std::string pastName(std::size_t layer, const char* part, const char* which) {
    return "past_key_values." + std::to_string(layer) + "." + part + "." + which;
}

std::string presentName(std::size_t layer, const char* part, const char* which) {
    return "present." + std::to_string(layer) + "." + part + "." + which;
}

std::optional<std::size_t> mergedDecoderLayers(const OnnxSession& decoder,
                                               const std::vector<std::string>& leadingInputs) {
    const auto& inputs = decoder.inputNames();
    const std::size_t fixed = leadingInputs.size() + 1;
    // The size test comes first so that the subtraction cannot wrap, and it demands at least one
    // layer. With two leading inputs, 27 names give (27 - 3) / 4 = 6 layers.
    if (inputs.size() < fixed + 4 || (inputs.size() - fixed) % 4 != 0) return std::nullopt;
    const std::size_t layers = (inputs.size() - fixed) / 4;
    std::vector<std::string> wantedInputs = leadingInputs;
    std::vector<std::string> wantedOutputs{"logits"};
    for (std::size_t layer = 0; layer < layers; ++layer) {
        for (const char* part : {"decoder", "encoder"}) {
            for (const char* which : {"key", "value"}) {
                wantedInputs.push_back(pastName(layer, part, which));
                wantedOutputs.push_back(presentName(layer, part, which));
            }
        }
    }
    wantedInputs.emplace_back("use_cache_branch");
    if (inputs != wantedInputs || decoder.outputNames() != wantedOutputs) return std::nullopt;
    return layers;
}

MergedDecoderNames mergedDecoderNames(const OnnxSession& decoder, std::size_t layers) {
    MergedDecoderNames names;
    for (const auto& name : decoder.inputNames()) names.inputs.push_back(name.c_str());
    for (const auto& name : decoder.outputNames()) names.allOutputs.push_back(name.c_str());
    names.stepOutputs.push_back(names.allOutputs[0]);
    for (std::size_t layer = 0; layer < layers; ++layer) {
        // Layer 1's outputs sit at 5 to 8: the self-attention key and value at 5 and 6 are taken,
        // the cross-attention pair skipped.
        names.stepOutputs.push_back(names.allOutputs[1 + 4 * layer]);
        names.stepOutputs.push_back(names.allOutputs[2 + 4 * layer]);
    }
    return names;
}

}  // namespace velmora
