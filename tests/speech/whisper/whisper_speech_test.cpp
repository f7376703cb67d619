// The multilingual engine on real speech and on sounds that are not speech.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>

#include "tests/speech/support/microphone_audio.h"
#include "tests/speech/support/recording_conditions.h"
#include "tests/speech/support/recordings.h"
#include "tests/speech/support/synthesized_sound.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/speech/whisper/asterisk_prompts.h"
#include "tests/speech/whisper/whisper_decoding.h"
#include "tests/support/named_case.h"
#include "tests/support/sanitizer_build.h"

namespace velmora {
namespace {

using namespace velmora::testing;

// Prompts per language, each at most 12 s long, decoded live every second:
// enough for a stable rate, few enough for a quick suite.
constexpr std::size_t promptsPerLanguage = 30;
constexpr double longestPromptSeconds = 12.0;
MultilingualSettings streamingSettings() {
    MultilingualSettings settings;
    settings.neural.transcriber.partialCadenceSeconds = 1.0;
    return settings;
}

// Half a second of quiet before and after, as a microphone hears a prompt:
// the files begin with the first word.
std::vector<float> speechOf(const Recording& recording) {
    return withSilence(asMicrophoneAudio(recording, {16000, 1}), 8000, 8000).samples;
}

// Reference and heard text go through the same scoredText, so whatever it evens out is evened out
// on both sides of the count.
WordErrors errorsOf(const Recording& recording, const std::string& heard, const char* language) {
    return wordErrors(scoredText(recording.reference, language), scoredText(heard, language));
}

struct LanguageGate : NamedCase {
    const char* language;
    // This engine's rate on these prompts when the gate was set
    // (docs/benchmarks.md), and the most it may reach.
    double baseline;
    // Tighter for these languages than the second limit, baseline plus 0.03: French may reach
    // 0.24, not 0.245, and Italian 0.17, not 0.188.
    double most;
};

class PromptsInALanguage : public ::testing::TestWithParam<LanguageGate> {};

// Decodes each prompt twice with one decoder, as a stream and as a whole, and adds up the errors
// before taking the rates, so a long prompt weighs more than a short one.
TEST_P(PromptsInALanguage, StayWithinTheirWordErrorGateStreamedAsWhole) {
    // The figures are the model's; the sanitizers check the same code on
    // fewer decodes (multilingual_recognizer_test.cpp).
    if (sanitizerBuild) GTEST_SKIP() << "hundreds of decodes: too slow under a sanitizer";
    const auto& gate = GetParam();
    const auto prompts = asteriskPrompts(gate.language, promptsPerLanguage, longestPromptSeconds);
    // With fewer prompts the rate would not be comparable to the one the gate was set on, so a
    // missing package fails here rather than passing on few or none.
    ASSERT_EQ(prompts.size(), promptsPerLanguage) << "asterisk-core-sounds-" << gate.language << " missing";
    WhisperDecoding decoding(gate.language, streamingSettings());
    ASSERT_TRUE(decoding.loaded());
    WordErrors streamed, whole;
    for (const auto& prompt : prompts) {
        const auto speech = speechOf(prompt);
        ASSERT_FALSE(speech.empty()) << prompt.name;
        const auto streamedText = decoding.streamed(speech);
        const auto wholeText = decoding.whole(speech);
        streamed += errorsOf(prompt, streamedText, gate.language);
        whole += errorsOf(prompt, wholeText, gate.language);
        std::printf("%s\n  said:     %s\n  streamed: %s\n  whole:    %s\n", prompt.name.c_str(),
                    prompt.reference.c_str(), streamedText.c_str(), wholeText.c_str());
    }
    std::printf("%s: streamed %.3f, whole %.3f (%zu words)\n", gate.language, streamed.rate(), whole.rate(),
                whole.referenceWords);
    EXPECT_LE(streamed.rate(), gate.most);
    EXPECT_LE(streamed.rate(), gate.baseline + 0.03);
    // Ties the two paths together: streaming may differ from the whole decode by 0.02 either way,
    // so a streamed rate that is much better fails as well.
    EXPECT_NEAR(streamed.rate(), whole.rate(), 0.02);
}

INSTANTIATE_TEST_SUITE_P(WhisperSpeech, PromptsInALanguage,
                         ::testing::Values(LanguageGate{"French", "fr", 0.215, 0.24},
                                           LanguageGate{"Spanish", "es", 0.155, 0.18},
                                           LanguageGate{"Italian", "it", 0.158, 0.17}),
                         caseName);

// Each heard word as the text writes it; on clean read speech the model
// doubts none, and in babble it doubts some.
TEST(WhisperSpeech, HeardWordsSpellTheTextAndAreDoubtedOnlyInNoise) {
    if (sanitizerBuild) GTEST_SKIP() << "dozens of decodes: too slow under a sanitizer";
    WhisperDecoding decoding("en");
    ASSERT_TRUE(decoding.loaded());
    const auto recordings = transcribedRecordings();
    ASSERT_FALSE(recordings.empty());
    const auto babble = recordingCondition("babble 5 dB");
    // Guards the lookup by name: doubts counted under another condition would prove nothing about
    // babble.
    ASSERT_EQ(babble.name, "babble 5 dB");
    std::size_t doubtedInBabble = 0;
    for (const auto& recording : recordings) {
        for (const bool noisy : {false, true}) {
            const auto audio = noisy ? inCondition(recording, babble, 1, recordings, {16000, 1}).samples
                                     : speechOf(recording);
            // lastHeardWords() below speaks of the latest decode, so this call has to come first,
            // with no other decode in between.
            const auto text = decoding.whole(audio);
            std::string spelled;
            std::size_t doubted = 0;
            for (const auto& word : decoding.decoder().lastHeardWords()) {
                // Joined by single spaces and compared whole, so a word lost, doubled, out of
                // order or written differently breaks the match.
                spelled += (spelled.empty() ? "" : " ") + word.written;
                doubted += word.doubtful;
            }
            EXPECT_EQ(spelled, text) << recording.name;
            if (noisy) {
                // Babble need not cause a doubt in each recording, so those are summed and checked
                // once at the end; a clean recording must have none at all.
                doubtedInBabble += doubted;
            } else {
                EXPECT_EQ(doubted, 0u) << recording.name << ": " << text;
            }
        }
    }
    EXPECT_GT(doubtedInBabble, 0u);
}

struct Sound : NamedCase {
    const char* synth;  // sox's synth effect
};

// Each lasts six seconds, the first number of its effect. Volume 0 makes silence out of a sine,
// 440-880 glides between the two pitches, and the plucked notes fade out over the last half
// second.
const Sound sounds[] = {
    {"Silence", "6 sine 0 vol 0"},
    {"WhiteNoise", "6 whitenoise vol 0.2"},
    {"PinkNoise", "6 pinknoise vol 0.3"},
    {"Hum", "6 sine 50 sine 100 sine 150 vol 0.3"},
    {"Tone", "6 sine 440 vol 0.3"},
    {"Tones", "6 sine 440-880 vol 0.3"},
    {"Music", "6 pluck C4 pluck E4 pluck G4 pluck C5 fade 0 6 0.5 vol 0.4"},
};

TEST(WhisperSpeech, SoundsThatAreNotSpeechGiveNoWordsInAnyLanguage) {
    if (sanitizerBuild) GTEST_SKIP() << "a hundred decodes: too slow under a sanitizer";
    for (const char* language : {"de", "es", "fr", "it", "nl", "pl", "pt", "ru"}) {
        // The language is fixed when the decoder is loaded, so each needs its own; eight
        // languages, seven sounds and two ways of decoding make 112 decodes.
        WhisperDecoding decoding(language);
        ASSERT_TRUE(decoding.loaded()) << language;
        for (const auto& sound : sounds) {
            const auto samples = synthesized(std::string("synth ") + sound.synth);
            // Empty audio would give no words either and pass for the wrong reason, for instance
            // when the sound could not be made.
            ASSERT_FALSE(samples.empty()) << sound.name;
            EXPECT_EQ(decoding.streamed(samples), "") << language << ", " << sound.name;
            // The figures in the message are read after the whole decode, so they explain this
            // check and not the streamed one above.
            EXPECT_EQ(decoding.whole(samples), "") << language << ", " << sound.name << " ("
                                                   << decoding.decoder().lastEvidence().noSpeechProbability << ", "
                                                   << decoding.decoder().lastEvidence().meanLogProbability << ": "
                                                   << decoding.decoder().lastWords() << ")";
            EXPECT_TRUE(decoding.decoder().lastHeardWords().empty()) << language << ", " << sound.name;
        }
    }
}

}  // namespace
}  // namespace velmora
