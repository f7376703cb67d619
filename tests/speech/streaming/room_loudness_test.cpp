#include "speech/streaming/room_loudness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
#include <vector>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

constexpr std::size_t window = 512;

// A window of a 200 Hz tone at `decibels` below full scale (RMS), with
// white noise `noiseDecibels` below full scale added (none below -150).
std::vector<float> windowAt(double decibels, double noiseDecibels, unsigned& seed) {
    std::vector<float> samples(window);
    const double amplitude = std::sqrt(2.0) * std::pow(10.0, decibels / 20);
    const double noise = std::sqrt(3.0) * std::pow(10.0, noiseDecibels / 20);
    for (std::size_t i = 0; i < window; ++i) {
        seed = seed * 1664525u + 1013904223u;
        const double uniform = double(seed >> 8) / double(1u << 24) * 2 - 1;
        const double tone = decibels < -150 ? 0 : amplitude * std::sin(2 * M_PI * 200 * double(i) / 16000);
        samples[i] = static_cast<float>(tone + (noiseDecibels < -150 ? 0 : noise * uniform));
    }
    return samples;
}

struct RoomCase : NamedCase {
    double speechDecibels;  // the speaker's windows
    double quietDecibels;   // the pauses: every `quietEvery`th window
    double noiseDecibels;   // under all of them
    int quietEvery;
    double lowestSeparation;
    double highestSeparation;
};

class Rooms : public ::testing::TestWithParam<RoomCase> {};

TEST_P(Rooms, TheQuietTenthLiesAsFarBelowTheLoudAsTheRoomLeavesIt) {
    const auto& room = GetParam();
    RoomLoudness loudness;
    unsigned seed = 1;
    for (int i = 0; i < 200; ++i) {
        const bool quiet = i % room.quietEvery == 0;
        loudness.accept(windowAt(quiet ? room.quietDecibels : room.speechDecibels, room.noiseDecibels, seed));
    }
    const auto separation = loudness.separationDecibels(100);
    ASSERT_TRUE(separation);
    EXPECT_GE(*separation, room.lowestSeparation);
    EXPECT_LE(*separation, room.highestSeparation);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Rooms,
    ::testing::Values(RoomCase{"NearSilenceInThePauses", -20, -100, -200, 2, 79, 81},
                      RoomCase{"AQuietMicrophone", -20, -200, -70, 2, 49, 51},
                      RoomCase{"NoiseTenDecibelsUnderTheSpeech", -20, -200, -30, 2, 9, 11},
                      RoomCase{"SpeechWithoutPausesInAQuietRoom", -20, -45, -80, 2, 24, 26},
                      // A twentieth of quiet is enough to hear the room.
                      RoomCase{"PausesOneWindowInFourteen", -20, -100, -200, 14, 79, 81},
                      RoomCase{"PausesOneWindowInFifty", -20, -100, -200, 50, 0, 0},
                      RoomCase{"OneLevelThroughout", -20, -20, -200, 2, 0, 0}),
    caseName);

// Digital silence (a muted microphone, a stream starting, a player between
// its files) says nothing of the room: a talking room stays loud and a
// quiet one quiet whatever share of it there is, and it alone is no room.
TEST(RoomLoudness, DigitalSilenceIsNotCounted) {
    for (const auto& [speech, quiet, noise, low, high] :
         {std::tuple{-20.0, -45.0, -80.0, 24.0, 26.0}, std::tuple{-20.0, -200.0, -30.0, 9.0, 11.0}}) {
        RoomLoudness loudness;
        unsigned seed = 1;
        for (int i = 0; i < 600; ++i) {
            if (i % 3 == 0) {
                loudness.accept(windowAt(-200, -200, seed));
            } else {
                loudness.accept(windowAt(i % 3 == 1 ? speech : quiet, noise, seed));
            }
        }
        const auto separation = loudness.separationDecibels(400);
        ASSERT_TRUE(separation);
        EXPECT_GE(*separation, low);
        EXPECT_LE(*separation, high);
        EXPECT_FALSE(loudness.separationDecibels(401));
    }
    RoomLoudness silent;
    unsigned seed = 1;
    for (int i = 0; i < 600; ++i) silent.accept(windowAt(-200, -200, seed));
    EXPECT_FALSE(silent.separationDecibels(1));
}

TEST(RoomLoudness, SaysNothingBeforeItHasHeardEnough) {
    RoomLoudness loudness;
    unsigned seed = 1;
    EXPECT_FALSE(loudness.separationDecibels(0));
    for (int i = 0; i < 30; ++i) loudness.accept(windowAt(-20, -200, seed));
    EXPECT_FALSE(loudness.separationDecibels(31));
    EXPECT_TRUE(loudness.separationDecibels(30));
}

}  // namespace
}  // namespace velmora::testing
