/*
 * Checks how the audio buffer of one utterance grows. Chunks appended with false are trimmed to
 * the newest samples within the constructor's limit, the first true stops the trimming, and
 * clear() starts over.
 */
#include "speech/pocketsphinx/utterance_audio.h"

#include <gtest/gtest.h>

#include <vector>

namespace velmora::testing {
namespace {

std::vector<std::int16_t> samples(std::size_t count, std::int16_t value) { return std::vector<std::int16_t>(count, value); }

constexpr std::size_t halfSecond = 8000;  // at the engine's 16 kHz

TEST(UtteranceAudio, BeforeSpeechKeepsOnlyTheLeadIn) {
    UtteranceAudio audio(halfSecond);
    audio.append(samples(6000, 1), false);
    audio.append(samples(6000, 2), false);
    ASSERT_EQ(audio.samples().size(), halfSecond);
    EXPECT_EQ(audio.samples().front(), 1);  // the newest half second: 2000 of the first chunk, all of the second
    EXPECT_EQ(audio.samples().back(), 2);
}

TEST(UtteranceAudio, FromTheFirstSpeechKeepsEverything) {
    UtteranceAudio audio(halfSecond);
    audio.append(samples(12000, 0), false);
    for (int chunk = 0; chunk < 10; ++chunk) audio.append(samples(1024, 5), true);
    // The 12000 samples before speech were cut to 8000, so 8000 + 10240 = 18240 remain. A front of
    // 0 shows that speech did not push the lead-in out.
    EXPECT_EQ(audio.samples().size(), halfSecond + 10 * 1024);
    EXPECT_EQ(audio.samples().front(), 0);
}

TEST(UtteranceAudio, ANewUtteranceStartsEmpty) {
    UtteranceAudio audio(halfSecond);
    audio.append(samples(1024, 5), true);
    audio.clear();
    audio.append(samples(1024, 6), false);
    ASSERT_EQ(audio.samples().size(), 1024u);
    EXPECT_EQ(audio.samples().front(), 6);
}

}  // namespace
}  // namespace velmora::testing
