#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "speech/pocketsphinx/checked.h"

namespace velmora {

// What the acoustic model's Gaussians must agree with in feat.params.
struct FeatureParameters {
    std::vector<std::int32_t> streamLengths;  // of the feature vector, after any sub-vector split
};

// Reads the acoustic model's front-end settings (feat.params): "-name value"
// pairs. The engine ends the process on an unknown feature type, CMN or AGC
// kind, transform, malformed sub-vector list or impossible filter bank, and
// takes any of its own settings from this file, so only the settings a model
// trainer writes are accepted, each checked for its value; a missing file
// means the engine's defaults.
Checked<FeatureParameters> readFeatureParameters(const std::filesystem::path& path);

}  // namespace velmora
