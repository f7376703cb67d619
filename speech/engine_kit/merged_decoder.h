#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "speech/engine_kit/ort_session.h"

namespace velmora {

// The names of a merged decoder's cache tensors for one layer: `part` is
// "decoder" (self-attention) or "encoder" (cross-attention), `which` "key"
// or "value".
std::string pastName(std::size_t layer, const char* part, const char* which);
std::string presentName(std::size_t layer, const char* part, const char* which);

// The merged decoder's layer count from its inputs: `leadingInputs` in their
// order, four cache tensors a layer, use_cache_branch; and its outputs:
// logits and the four present tensors a layer. None when they are not those,
// in that order.
std::optional<std::size_t> mergedDecoderLayers(const OnnxSession& decoder,
                                               const std::vector<std::string>& leadingInputs);

// The names a merged decoder of `layers` layers is run with: its inputs in
// their order; all its outputs, for the first step, which makes the
// cross-attention cache; and those of each later step: the logits and the
// self-attention cache (the cross-attention cache stays as the first step
// made it). They point into the session's own names.
struct MergedDecoderNames {
    std::vector<const char*> inputs;
    std::vector<const char*> allOutputs;
    std::vector<const char*> stepOutputs;
};
MergedDecoderNames mergedDecoderNames(const OnnxSession& decoder, std::size_t layers);

}  // namespace velmora
