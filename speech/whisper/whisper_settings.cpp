#include "speech/whisper/whisper_settings.h"

namespace velmora {

std::optional<std::string> WhisperSettings::validate() const { return settingsFault(*this); }

}  // namespace velmora
