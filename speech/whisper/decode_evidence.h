#pragma once

#include <string_view>

#include "speech/whisper/whisper_settings.h"

namespace velmora {

// What a decode says of its own words: the model's probability that the
// audio holds no speech, the mean log probability of the tokens it wrote,
// and two marks of words invented from noise, which Whisper writes
// confidently: text that repeats itself (how many times smaller zlib makes
// it, as Whisper's own fallback measures it) and a sound's label written in
// capitals ("MUZIEK.", "ВЕСЕЛАЯ МУЗЫКА").
struct DecodeEvidence {
    double noSpeechProbability = 0.0;
    double meanLogProbability = 0.0;
    double compressionRatio = 1.0;
    bool soundLabel = false;
};

// The two marks of the text.
double compressionRatioOf(std::string_view text);
// At least four letters, and every cased letter a capital.
bool isSoundLabel(std::string_view text);

// Whether the words stand (WhisperSettings' rule).
bool wordsStand(const DecodeEvidence& evidence, const WhisperSettings& settings);

}  // namespace velmora
