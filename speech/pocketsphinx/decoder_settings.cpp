#include "speech/pocketsphinx/decoder_settings.h"

#include "speech/engine_kit/settings_check.h"

namespace velmora {

std::optional<std::string> DecoderSettings::validate() const {
    if (auto fault = partials.validate()) return fault;
    return firstFailedCheck({
        {maxActiveHmms >= 1, "maxActiveHmms", "at least 1"},
        {topGaussians >= 1, "topGaussians", "at least 1"},
        {leadInSeconds >= 0, "leadInSeconds", "at least 0"},
        {longestUtteranceSeconds > leadInSeconds, "longestUtteranceSeconds", "longer than leadInSeconds"},
        {secondPassGivesWayAfterSeconds > 0, "secondPassGivesWayAfterSeconds", "positive"},
    });
}

}  // namespace velmora
