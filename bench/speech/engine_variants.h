#pragma once

#include <vector>

#include "bench/speech/variant_table.h"
#include "platform/neural/neural_model_files.h"
#include "platform/speech/model_files.h"

namespace velmora::bench {

// Each engine with its default settings.
Variant pocketsphinxEngine(const ModelFiles& files);
Variant neuralEngine(const NeuralModelFiles& files);

// The defaults first, then each change the README's tables show:
// DecoderSettings for pocketsphinx, NeuralSettings for the neural engine.
std::vector<Variant> pocketsphinxVariants(const ModelFiles& files);
std::vector<Variant> neuralVariants(const NeuralModelFiles& files);

}  // namespace velmora::bench
