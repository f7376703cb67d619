/*
 * Leaves the range check of the whole settings object to settingsFault.
 */
#include "speech/pocketsphinx/decoder_settings.h"

namespace velmora {

std::optional<std::string> DecoderSettings::validate() const { return settingsFault(*this); }

}  // namespace velmora
