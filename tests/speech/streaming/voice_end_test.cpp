#include "speech/streaming/voice_end.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/speech/streaming/scripted_detector.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// A stretch of audio at one level (full scale 1): a tone for the voice,
// constant samples for the rest.
struct Stretch {
    double seconds;
    float level;
};

struct VoiceEndCase : NamedCase {
    std::vector<Stretch> audio;
    std::optional<double> endsAt;  // seconds
};

class VoiceEnd : public ::testing::TestWithParam<VoiceEndCase> {};

TEST_P(VoiceEnd, IsWhereTheAudioFallsQuietForGood) {
    std::vector<float> audio;
    for (const auto& stretch : GetParam().audio) {
        for (std::uint64_t i = 0; i < at(stretch.seconds); ++i) audio.push_back(i % 2 ? stretch.level : -stretch.level);
    }
    const auto end = voiceEnd(audio, 0.15);
    if (!GetParam().endsAt) {
        EXPECT_EQ(end, std::nullopt);
    } else {
        ASSERT_TRUE(end.has_value());
        EXPECT_EQ(*end, at(*GetParam().endsAt));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceEnd,
    ::testing::Values(VoiceEndCase{"SpeechThenQuiet", {{1.0, 0.3f}, {0.5, 0.0f}}, 1.0},
                      VoiceEndCase{"AFadingEndStillSounds", {{1.0, 0.3f}, {0.2, 0.03f}, {0.5, 0.0f}}, 1.2},
                      VoiceEndCase{"TheQuietOfAQuietRoom", {{1.0, 0.3f}, {0.5, 0.003f}}, 1.0},
                      VoiceEndCase{"AGapWithinTheSpeech", {{0.5, 0.3f}, {0.1, 0.0f}, {0.5, 0.3f}, {0.3, 0.0f}}, 1.1},
                      VoiceEndCase{"QuietTooShortToEndIt", {{1.0, 0.3f}, {0.1, 0.0f}}, std::nullopt},
                      VoiceEndCase{"TheVoiceGoesOnToTheEnd", {{1.0, 0.3f}}, std::nullopt},
                      VoiceEndCase{"ALoudRoomNeverFallsQuiet", {{1.0, 0.3f}, {0.5, 0.03f}}, std::nullopt},
                      VoiceEndCase{"NoAudio", {}, std::nullopt}),
    caseName);

}  // namespace
}  // namespace velmora::testing
