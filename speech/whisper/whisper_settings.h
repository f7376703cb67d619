#pragma once

#include <optional>
#include <string>

namespace velmora {

// How the Whisper engine decodes one stretch of audio. The defaults were
// measured with bench/speech (docs/benchmarks.md).
struct WhisperSettings {
    // The encoder hears the audio padded with silence to a whole number of
    // seconds: at least the audio and this much more (with less, short
    // phrases loop), at most the 30 s the model was trained on. The encoder's
    // cost grows with the window: 0.22 s for 10 s, 0.98 s for 30 s.
    double windowPaddingSeconds = 10.0;
    double longestWindowSeconds = 30.0;
    // At most this many tokens for each second of audio, and never fewer
    // than `fewestTokens`: a decode that runs on is the model looping.
    double tokensPerSecond = 12.0;
    int fewestTokens = 10;
    // Whether a decode's words stand, from the model's probability that the
    // audio holds no speech and its mean log probability of the tokens it
    // wrote: above `noSpeechCeiling` never; above `doubtfulNoSpeech` only
    // when the mean log probability is at least `lowestMeanLogProbability`.
    double noSpeechCeiling = 0.6;
    double doubtfulNoSpeech = 0.4;
    double lowestMeanLogProbability = -0.7;

    std::optional<std::string> validate() const;
};

}  // namespace velmora
