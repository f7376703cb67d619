#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <tuple>

#include "speech/engine_kit/setting_fields.h"

namespace velmora {

// How the Whisper engine decodes one stretch of audio. The defaults were
// measured with bench/speech (docs/benchmarks.md).
struct WhisperSettings {
    // The encoder hears the audio padded with silence to a whole number of
    // seconds: at least the audio and this much more (with less, short
    // phrases loop), at most the 30 s the model was trained on. The encoder's
    // cost grows with the window: 0.22 s for 10 s, 0.98 s for 30 s.
    double windowPaddingSeconds = 10.0;
    // Digital silence before the audio of every decode: a word heard at the
    // very start of the window is often dropped.
    double openingSilenceSeconds = 0.25;
    double longestWindowSeconds = 30.0;
    // At most this many tokens for each second of audio, and never fewer
    // than `fewestTokens`: a decode that runs on is the model looping.
    double tokensPerSecond = 12.0;
    int fewestTokens = 10;
    // Hypotheses kept at each step of the decoding: one is greedy.
    int beamSize = 1;
    // Whether a decode's words stand (DecodeEvidence): never when the model
    // is sure there is no speech (above `noSpeechCeiling`); always when it
    // is sure there is (at most `doubtfulNoSpeech`); in between only when
    // they are likely enough, do not repeat themselves and are not a sound's
    // label. Measured on speech and on non-speech (docs/benchmarks.md):
    // telephone speech reaches 0.84, silence 0.94-0.96.
    double noSpeechCeiling = 0.9;
    double doubtfulNoSpeech = 0.4;
    double lowestMeanLogProbability = -1.0;
    double highestCompressionRatio = 2.4;
    // A word is doubtful where one of its tokens, other than marks alone,
    // was less likely than this (natural log): as a reviser, its doubted
    // words past the end of the partials are left out (revisionThatStands).
    double doubtfulWordLogProbability = -1.5;

    static constexpr auto fields() {
        using namespace setting_fields;
        using S = WhisperSettings;
        return std::tuple{
            field("windowPaddingSeconds", &S::windowPaddingSeconds, atLeast(0).below(30)),
            field("openingSilenceSeconds", &S::openingSilenceSeconds, atLeast(0).atMost(2)),
            field("longestWindowSeconds", &S::longestWindowSeconds, atLeast(1).atMost(30)),
            field("tokensPerSecond", &S::tokensPerSecond, above(0)),
            field("fewestTokens", &S::fewestTokens, atLeast(1).atMost(224)),
            field("beamSize", &S::beamSize, atLeast(1).atMost(8)),
            field("doubtfulNoSpeech", &S::doubtfulNoSpeech, atLeast(0).below(1)),
            field("noSpeechCeiling", &S::noSpeechCeiling, LongerThan<S, double>{&S::doubtfulNoSpeech}),
            field("lowestMeanLogProbability", &S::lowestMeanLogProbability, atLeast(-1e9).atMost(0)),
            field("highestCompressionRatio", &S::highestCompressionRatio, atLeast(1)),
            field("doubtfulWordLogProbability", &S::doubtfulWordLogProbability, atLeast(-1e9).atMost(0)),
        };
    }
    std::optional<std::string> validate() const;
};

// The most tokens a decode of this many seconds of audio may write.
std::size_t tokenCap(double audioSeconds, const WhisperSettings& settings);

}  // namespace velmora
