/*
 * Hands each settings struct to `settingsFault`, so the ranges are written only in the structs'
 * `fields()` lists and not repeated here.
 */
#include "speech/streaming/neural_settings.h"

namespace velmora {

std::optional<std::string> VoiceDetectorSettings::validate() const { return settingsFault(*this); }

std::optional<std::string> TranscriberSettings::validate() const { return settingsFault(*this); }

std::optional<std::string> RuntimeSettings::validate() const { return settingsFault(*this); }

std::optional<std::string> NeuralSettings::validate() const { return settingsFault(*this); }

}  // namespace velmora
