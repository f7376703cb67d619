#pragma once

#include <string>
#include <vector>

#include "speech/moonshine/neural_model_files.h"

namespace velmora::bench {

// What the neural engine's voice detector hears, in every recording
// condition, at several speech thresholds: the share of the speaker's
// frames it takes for speech, and the share of the frames where the speaker
// is silent (the noise or the room's talkers alone). Frames are judged by
// the clean recording. Prints a Markdown table; with `rowsHolding`, only the
// conditions whose name holds one of the texts.
void printDetectorTable(const NeuralModelFiles& model, const std::vector<std::string>& rowsHolding);

}  // namespace velmora::bench
