#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "tests/speech/support/recordings.h"

namespace velmora::bench {

// Five of `recordings`, each looped from its own offset, at the level of
// speech a few metres away: five people talking, none at the microphone;
// 16 kHz mono, `seconds` long. Empty when a recording cannot be read.
std::vector<float> fiveTalkers(const std::vector<testing::Recording>& recordings, double seconds);

// The most times one phrase of up to eight words comes in a row in `text`.
std::size_t longestRepeat(const std::string& text);

}  // namespace velmora::bench
