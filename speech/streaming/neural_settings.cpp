#include "speech/streaming/neural_settings.h"

#include "speech/engine_kit/settings_check.h"

namespace velmora {

std::optional<std::string> VoiceDetectorSettings::validate() const {
    return firstFailedCheck({
        {speechThreshold > 0 && speechThreshold < 1, "speechThreshold", "between 0 and 1"},
        {faintAudioFloor >= 0 && faintAudioFloor < 1, "faintAudioFloor", "at least 0 and below full scale"},
        {pauseSeconds > 0, "pauseSeconds", "positive"},
        {shortestSpeechSeconds >= 0, "shortestSpeechSeconds", "at least 0"},
    });
}

std::optional<std::string> TranscriberSettings::validate() const {
    return firstFailedCheck({
        {partialCadenceSeconds > 0, "partialCadenceSeconds", "positive"},
        {partialDecodeShare > 0 && partialDecodeShare <= 1, "partialDecodeShare", "above 0 and at most 1"},
        {marginSeconds >= 0, "marginSeconds", "at least 0"},
        {onsetLookbackSeconds >= 0, "onsetLookbackSeconds", "at least 0"},
        {cutSearchSeconds > 0, "cutSearchSeconds", "positive"},
        {longestUtteranceSeconds > cutSearchSeconds, "longestUtteranceSeconds", "longer than cutSearchSeconds"},
        {contextSeconds > 0, "contextSeconds", "positive"},
        {mostWordsPerSecond > 0, "mostWordsPerSecond", "positive"},
        {closingSilenceSeconds >= 0 && closingSilenceSeconds <= 5, "closingSilenceSeconds", "from 0 to 5"},
    });
}

std::optional<std::string> RuntimeSettings::validate() const {
    return firstFailedCheck({{threads >= 1 && threads <= 64, "threads", "from 1 to 64"}});
}

std::optional<std::string> NeuralSettings::validate() const {
    for (auto fault : {detector.validate(), transcriber.validate(), partials.validate(), runtime.validate()}) {
        if (fault) return fault;
    }
    return std::nullopt;
}

}  // namespace velmora
