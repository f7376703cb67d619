/*
 * Checks the Whisper settings against their declared fields and limits how many tokens a decode
 * may write.
 */
#include "speech/whisper/whisper_settings.h"

#include <algorithm>
#include <cmath>

namespace velmora {

std::optional<std::string> WhisperSettings::validate() const { return settingsFault(*this); }

std::size_t tokenCap(double audioSeconds, const WhisperSettings& settings) {
    const double cap = std::ceil(std::max(0.0, audioSeconds) * settings.tokensPerSecond);
    // With the defaults, 5 s allow 60 tokens, 0.2 s give 3, raised to 10, and 30 s give 360, cut
    // to 224. Cutting before the cast keeps a huge value from overflowing it.
    return std::max(static_cast<std::size_t>(settings.fewestTokens), static_cast<std::size_t>(std::min(cap, 224.0)));
}

}  // namespace velmora
