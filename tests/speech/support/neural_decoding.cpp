#include "tests/speech/support/neural_decoding.h"

namespace velmora::testing {

NeuralDecoding::NeuralDecoding(const NeuralModelFiles& files, const NeuralSettings& settings)
    : model_(openNeuralModel(files)), settings_(settings) {
    decoder_ = MoonshineDecoder::load(model_, settings.runtime).part;
}

}  // namespace velmora::testing
