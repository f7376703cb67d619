#include "platform/speech/speech_onset.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace velmora {
namespace {

constexpr std::size_t shift = 160;
constexpr std::size_t leadFrames = 30;

struct Audio {
    const char* name;
    std::size_t quietSamples;
    std::int16_t quietLevel;   // alternating sign
    std::int16_t speechLevel;  // from quietSamples on
    std::size_t expectedOnset;
};

std::vector<std::int16_t> samplesOf(const Audio& audio) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < audio.quietSamples; ++i) {
        samples.push_back(static_cast<std::int16_t>(i % 2 == 0 ? audio.quietLevel : -audio.quietLevel));
    }
    samples.push_back(static_cast<std::int16_t>(audio.speechLevel / 4));  // the speech rises
    for (std::size_t i = 0; i < 2000; ++i) samples.push_back(audio.speechLevel);
    return samples;
}

class SpeechOnset : public ::testing::TestWithParam<Audio> {};

// The start lies a whole number of frames before the onset, as many as the
// quiet before it holds, at most leadFrames.
TEST_P(SpeechOnset, StartsWholeFramesBeforeTheFirstLoudSample) {
    const auto& audio = GetParam();
    const auto samples = samplesOf(audio);
    const std::size_t start = speechAlignedStart(samples, shift, leadFrames);
    ASSERT_LE(start, audio.expectedOnset);
    EXPECT_EQ((audio.expectedOnset - start) % shift, 0u);
    EXPECT_EQ((audio.expectedOnset - start) / shift, std::min(audio.expectedOnset / shift, leadFrames));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechOnset,
    ::testing::Values(
        // After digital silence the first sample at the lowest onset level counts.
        Audio{"DigitalSilence", 8000, 0, 4000, 8001},
        // Too little quiet to measure it by: the loudest sample marks the speech.
        Audio{"ShortQuiet", 1000, 0, 4000, 1001},
        // The onset must stand out from steady noise, which itself exceeds the lowest level.
        Audio{"NoisyRoom", 8000, 400, 4000, 8001},
        // Speech quieter than the lowest onset level: its loudest sample marks it.
        Audio{"WhisperAfterSilence", 8000, 0, 200, 8001}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SpeechOnsetEdges, NoSamplesStartAtZero) { EXPECT_EQ(speechAlignedStart({}, shift, leadFrames), 0u); }

// The same speech after a different amount of quiet starts at the same
// place relative to it.
TEST(SpeechOnsetEdges, MoreQuietBeforeMovesTheStartWithTheSpeech) {
    const auto near = samplesOf({"", 7000, 0, 4000, 0});
    const auto far = samplesOf({"", 7777, 0, 4000, 0});
    EXPECT_EQ(speechAlignedStart(far, shift, leadFrames) - speechAlignedStart(near, shift, leadFrames), 777u);
}

}  // namespace
}  // namespace velmora
