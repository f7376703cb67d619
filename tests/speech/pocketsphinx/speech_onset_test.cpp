#include "speech/pocketsphinx/speech_onset.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

constexpr std::size_t lead = 4800;  // 30 frames of 10 ms

struct Audio : NamedCase {
    std::size_t quietSamples;
    std::int16_t quietOffset;  // steady, as some microphones add
    std::int16_t quietLevel;   // alternating sign around it
    std::int16_t speechLevel;  // from quietSamples on, alternating sign
    std::size_t expectedOnset;
};

// Quiet, one rising sample, then a steady tone.
std::vector<std::int16_t> samplesOf(const Audio& audio) {
    std::vector<std::int16_t> samples;
    for (std::size_t i = 0; i < audio.quietSamples; ++i) {
        samples.push_back(static_cast<std::int16_t>(audio.quietOffset + (i % 2 == 0 ? audio.quietLevel : -audio.quietLevel)));
    }
    samples.push_back(static_cast<std::int16_t>(audio.speechLevel / 4));
    for (std::size_t i = 0; i < 2000; ++i) {
        samples.push_back(static_cast<std::int16_t>(i % 2 == 0 ? audio.speechLevel : -audio.speechLevel));
    }
    return samples;
}

class SpeechOnset : public ::testing::TestWithParam<Audio> {};

// The onset comes after exactly `lead` samples: the quiet before it, and the
// quiet's steady level where too little of it was captured.
TEST_P(SpeechOnset, ComesAfterAFixedLeadOfQuiet) {
    const auto& audio = GetParam();
    const auto samples = samplesOf(audio);
    const auto aligned = fromSpeechOnset(samples, lead);
    ASSERT_EQ(aligned.size(), lead + samples.size() - audio.expectedOnset);
    EXPECT_TRUE(std::equal(aligned.begin() + lead, aligned.end(), samples.begin() + audio.expectedOnset));
    const std::size_t padding = lead - std::min(lead, audio.expectedOnset);
    EXPECT_TRUE(std::all_of(aligned.begin(), aligned.begin() + padding,
                            [&](std::int16_t sample) { return sample == audio.quietOffset; }));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SpeechOnset,
    ::testing::Values(
        // After digital silence the first sample at the lowest onset level
        // starts the speech, and the loudest soon after is the onset.
        Audio{"DigitalSilence", 8000, 0, 0, 4000, 8001},
        // Less quiet than the lead: the rest is made up.
        Audio{"ShortQuiet", 1000, 0, 0, 4000, 1001},
        // The onset must stand out from steady noise, which itself exceeds the lowest level.
        Audio{"NoisyRoom", 8000, 0, 400, 4000, 8001},
        // A steady offset above the lowest onset level is not speech, and it
        // pads the lead. Loudness is measured from it: the tone's negative
        // half is the louder.
        Audio{"OffsetQuiet", 8000, 300, 20, 4000, 8002},
        Audio{"OffsetAndShortQuiet", 1000, 300, 20, 4000, 1002},
        // Speech quieter than the lowest onset level: its loudest sample marks it.
        Audio{"WhisperAfterSilence", 8000, 0, 0, 200, 8001}),
    caseName);

TEST(SpeechOnsetEdges, NoSamplesGiveNoAudio) { EXPECT_TRUE(fromSpeechOnset({}, lead).empty()); }

// However much quiet the capture caught before the speech, the audio to
// decode is the same.
TEST(SpeechOnsetEdges, TheSameSpeechAfterMoreOrLessQuietGivesTheSameAudio) {
    const auto reference = fromSpeechOnset(samplesOf({"", 7000, 0, 0, 4000, 0}), lead);
    for (const std::size_t quiet : {200, 1777, 4800, 7777}) {
        EXPECT_EQ(fromSpeechOnset(samplesOf({"", quiet, 0, 0, 4000, 0}), lead), reference) << quiet;
    }
}

}  // namespace
}  // namespace velmora::testing
