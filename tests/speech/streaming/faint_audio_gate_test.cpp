/*
 * Plays scripted stretches of silence, faint sound, noise and speech through a FaintAudioGate into
 * a ScriptedDetector. Ended speech is drained from the gate after each window and again after the
 * flush. The spans must count the skipped audio too, while the detector's own sample count shows
 * how much the gate let through.
 */
#include "speech/streaming/faint_audio_gate.h"

#include <gtest/gtest.h>

#include <vector>

#include "tests/speech/streaming/scripted_detector.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

constexpr std::uint64_t window = 512;
constexpr float floorLevel = 0.001f;

enum class Sound { silence, faint, noise, speech };

// Noise lies between the two thresholds: above floorLevel, so the gate passes it on, but under the
// 0.5 from which ScriptedDetector hears speech.
float level(Sound sound) {
    switch (sound) {
        case Sound::silence: return 0.0f;
        case Sound::faint: return 0.0009f;  // below the floor
        case Sound::noise: return 0.1f;     // heard, not speech
        case Sound::speech: return 1.0f;
    }
    return 0;
}

struct Piece {
    Sound sound;
    std::uint64_t windows;
};

struct GateCase : NamedCase {
    std::vector<Piece> script;
    // The end is exclusive: {100, 120} is 20 windows of speech.
    std::vector<SpeechSpan> speech;  // in windows of all the audio
    std::uint64_t windowsGiven;      // to the detector
};

class FaintAudioGateTest : public ::testing::TestWithParam<GateCase> {};

// The detector ends speech after 0.5 s of pause: in the 16th window of it.
constexpr std::uint64_t pauseWindows = 16;

TEST_P(FaintAudioGateTest, SparesTheDetectorAndPlacesSpeechInAllTheAudio) {
    ScriptedDetector detector(0.5);
    FaintAudioGate gate(detector, floorLevel);
    std::vector<SpeechSpan> heard;
    for (const auto& piece : GetParam().script) {
        // One constant level per window puts it wholly above or wholly below the floor.
        const std::vector<float> samples(window, level(piece.sound));
        for (std::uint64_t i = 0; i < piece.windows; ++i) {
            gate.accept(samples);
            while (const auto speech = gate.takeEndedSpeech()) heard.push_back(*speech);
        }
    }
    // Speech with no pause after it, as in SpeechOpenAtTheEnd, ends only here.
    gate.flush();
    while (const auto speech = gate.takeEndedSpeech()) heard.push_back(*speech);

    // Stops the test on a mismatch, so the loop below can't index past either list.
    ASSERT_EQ(heard.size(), GetParam().speech.size());
    for (std::size_t i = 0; i < heard.size(); ++i) {
        EXPECT_EQ(heard[i].start, GetParam().speech[i].start * window) << "speech " << i;
        EXPECT_EQ(heard[i].end, GetParam().speech[i].end * window) << "speech " << i;
    }
    EXPECT_EQ(detector.given(), GetParam().windowsGiven * window);
}

using enum Sound;

// In UtterancesAcrossLongSkips the second utterance starts at window 10 + 100 + 5 + 100 = 215,
// though the detector has been given only 10 + 16 + 5 = 31 by then; the 184 skipped windows must
// be added back.
INSTANTIATE_TEST_SUITE_P(
    Scripts, FaintAudioGateTest,
    ::testing::Values(
        GateCase{"SilenceAndFaintAudioAreSkipped", {{silence, 100}, {faint, 100}}, {}, 0},
        GateCase{"SpeechAfterFaintAudio",
                 {{faint, 100}, {speech, 20}, {silence, 40}},
                 {{100, 120}},
                 20 + pauseWindows},
        GateCase{"NoiseReachesTheDetector",
                 {{faint, 50}, {noise, 10}, {faint, 50}, {speech, 20}, {silence, 40}},
                 {{110, 130}},
                 10 + 20 + pauseWindows},
        GateCase{"ShortPausesWithinSpeechAreHeard",
                 {{speech, 20}, {silence, 10}, {speech, 20}, {silence, 40}},
                 {{0, 50}},
                 50 + pauseWindows},
        GateCase{"UtterancesAcrossLongSkips",
                 {{speech, 10}, {silence, 100}, {noise, 5}, {faint, 100}, {speech, 10}, {silence, 40}},
                 {{0, 10}, {215, 225}},
                 10 + pauseWindows + 5 + 10 + pauseWindows},
        GateCase{"SpeechOpenAtTheEnd", {{faint, 30}, {speech, 20}}, {{30, 50}}, 20}),
    caseName);

}  // namespace
}  // namespace velmora::testing
