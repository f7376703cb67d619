/*
 * Checks from a table how looping transcripts are trimmed: repeated phrases, an overlong token,
 * and more words than the audio's length allows. Each case gives a text, its duration and a word
 * rate, and compares the result exactly, so the punctuation and capitals of the kept words matter
 * too.
 */
#include "speech/text/loop_trim.h"

#include <gtest/gtest.h>

#include <limits>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// An infinite rate lifts the limit on words, leaving only the loop rules to act.
constexpr double unbounded = std::numeric_limits<double>::infinity();

struct Trim : NamedCase {
    const char* text;
    double audioSeconds;
    double mostWordsPerSecond;
    const char* trimmed;
};

class LoopTrim : public ::testing::TestWithParam<Trim> {};

TEST_P(LoopTrim, KeepsAPhraseAtMostTwiceInARowNoEndlessWordAndNoMoreWordsThanTheAudioCarries) {
    const auto& trim = GetParam();
    EXPECT_EQ(withoutLoops(trim.text, trim.audioSeconds, trim.mostWordsPerSecond), trim.trimmed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LoopTrim,
    ::testing::Values(
        Trim{"SpeechAsItIs", "It was the best of times, it was the worst of times.", 4, 6,
             "It was the best of times, it was the worst of times."},
        Trim{"TwiceInARowStays", "No, no. Fail again. Fail again.", 4, 6, "No, no. Fail again. Fail again."},
        Trim{"OneWordLooping", "And the the the the the the the end.", 10, 6, "And the the end."},
        Trim{"APhraseLooping", "Thank you. Thank you. Thank you. Thank you. Bye.", 10, 6, "Thank you. Thank you. Bye."},
        Trim{"ComparedAsReaders", "I went home, I went home. I went Home! I went home.", 10, 6,
             "I went home, I went home."},
        Trim{"ALongPhraseLooping",
             "we were all going direct to heaven we were all going direct to heaven we were all going direct to "
             "heaven",
             10, unbounded, "we were all going direct to heaven we were all going direct to heaven"},
        Trim{"OneTokenLooping", "It came to 10.888888888888888888888888888888888888888888888888888 in all.", 10, 6,
             "It came to in all."},
        Trim{"LongWordsStay", "Antidisestablishmentarianism, said my mother-in-law's solicitor-general.", 10, 6,
             "Antidisestablishmentarianism, said my mother-in-law's solicitor-general."},
        Trim{"MoreWordsThanTheAudioCarries", "one two three four five six seven", 1, 4, "one two three four"},
        Trim{"Empty", "", 1, 6, ""}),
    caseName);

}  // namespace
}  // namespace velmora::testing
