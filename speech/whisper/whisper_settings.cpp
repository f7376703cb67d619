#include "speech/whisper/whisper_settings.h"

#include "speech/engine_kit/settings_check.h"

namespace velmora {

std::optional<std::string> WhisperSettings::validate() const {
    return firstFailedCheck({
        {windowPaddingSeconds >= 0 && windowPaddingSeconds < 30, "windowPaddingSeconds", "from 0 to below 30"},
        {openingSilenceSeconds >= 0 && openingSilenceSeconds <= 2, "openingSilenceSeconds", "from 0 to 2"},
        {longestWindowSeconds >= 1 && longestWindowSeconds <= 30, "longestWindowSeconds", "from 1 to 30"},
        {tokensPerSecond > 0, "tokensPerSecond", "positive"},
        {fewestTokens >= 1 && fewestTokens <= 224, "fewestTokens", "from 1 to 224"},
        {noSpeechCeiling > 0 && noSpeechCeiling <= 1, "noSpeechCeiling", "above 0 and at most 1"},
        {doubtfulNoSpeech >= 0 && doubtfulNoSpeech <= noSpeechCeiling, "doubtfulNoSpeech",
         "from 0 to noSpeechCeiling"},
        {lowestMeanLogProbability <= 0, "lowestMeanLogProbability", "at most 0"},
        {highestCompressionRatio >= 1, "highestCompressionRatio", "at least 1"},
    });
}

}  // namespace velmora
