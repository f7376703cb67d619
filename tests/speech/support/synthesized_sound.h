#pragma once

#include <string>
#include <vector>

namespace velmora::testing {

// What sox makes of `effects` (e.g. "6 synth pinknoise vol 0.3"), repeatably
// (fixed seeds), as 16 kHz mono floats; empty when sox fails.
std::vector<float> synthesized(const std::string& effects);

}  // namespace velmora::testing
