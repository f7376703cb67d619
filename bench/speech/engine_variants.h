#pragma once

#include <vector>

#include "bench/speech/variant_table.h"
#include "speech/moonshine/neural_model_files.h"
#include "speech/pocketsphinx/pocketsphinx_model_files.h"

namespace velmora::bench {

// Each engine with its default settings.
Variant pocketsphinxEngine(const PocketsphinxModelFiles& files);
Variant neuralEngine(const NeuralModelFiles& files);

// The defaults first, then each change docs/benchmarks.md's tables show.
std::vector<Variant> neuralVariants(const NeuralModelFiles& files);
// DecoderSettings' variants, measured in every recording condition, the
// neural engine's defaults last, for comparison.
std::vector<Variant> conditionVariants(const PocketsphinxModelFiles& pocketsphinx, const NeuralModelFiles& neural);

}  // namespace velmora::bench
