// The Whisper engine's parts that need no model: the log-mel front end, the
// readers of the model folder's files, the start sequence by locale, the
// greedy choice and the rule on a decode's evidence.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <numbers>
#include <sstream>

#include "speech/engine_kit/token_choice.h"
#include "speech/whisper/decode_evidence.h"
#include "speech/whisper/generation_config.h"
#include "speech/whisper/language_list.h"
#include "speech/whisper/log_mel.h"
#include "speech/whisper/start_sequence.h"
#include "speech/whisper/whisper_recognition.h"
#include "speech/whisper/whisper_vocabulary.h"
#include "tests/support/named_case.h"

namespace velmora {
namespace {

using testing::caseName;
using testing::NamedCase;

// The result is laid out bin by bin, so value i belongs to bin i / 50 and frame i % 50. The 7200
// samples are 0.45 s at 16 kHz while 50 frames cover 0.5 s, 160 samples a frame, so the last 800
// samples are padding that the front end has to add itself.
TEST(LogMel, MatchesTheReferenceComputedWithNumpy) {
    // fixtures/make_log_mel_fixture.py: two tones for 0.45 s, then zeros to 0.5 s.
    std::vector<float> signal(7200);
    for (std::size_t n = 0; n < signal.size(); ++n) {
        const double t = static_cast<double>(n) / 16000.0;
        signal[n] = static_cast<float>(0.5 * std::sin(2 * std::numbers::pi * 440 * t) +
                                       0.25 * std::sin(2 * std::numbers::pi * 1000 * t));
    }
    LogMel logMel;
    const auto features = logMel.features(signal, 50);
    std::ifstream reference(VELMORA_WHISPER_FIXTURES "/log_mel_reference.txt");
    ASSERT_TRUE(reference.good());
    std::vector<float> expected;
    for (float value; reference >> value;) expected.push_back(value);
    // Reading stops at the first thing that is not a number, so a damaged reference shows as a
    // wrong count here, before the loop indexes both lists.
    ASSERT_EQ(expected.size(), LogMel::bins * 50);
    ASSERT_EQ(features.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_NEAR(features[i], expected[i], 2e-3) << "bin " << i / 50 << " frame " << i % 50;
    }
}

TEST(LogMel, CutsAudioLongerThanTheWindowAndPadsShorterAudio) {
    LogMel logMel;
    // Two seconds of audio against the one second that 100 frames hold, so half of it has to go.
    std::vector<float> loud(32000, 0.5f);
    EXPECT_EQ(logMel.features(loud, 100).size(), LogMel::bins * 100);
    EXPECT_EQ(logMel.features({}, 100).size(), LogMel::bins * 100);  // silence alone: all one value
}


TEST(WhisperVocabulary, UndoesTheByteAlphabet) {
    // "Ġ" (U+0120) is the space byte; "Ã" "©" are the bytes C3 A9 of "é".
    const auto vocabulary = readWhisperVocabulary(R"({"!": 0, "Ġle": 1, "Ã": 2, "©": 3, "<|endoftext|>": 5})");
    ASSERT_TRUE(vocabulary);
    // The table is indexed by id, so its size is the highest id plus one: five entries with ids up
    // to 5 give 6.
    ASSERT_EQ(vocabulary->size(), 6u);
    EXPECT_EQ((*vocabulary)[0], "!");
    EXPECT_EQ((*vocabulary)[1], " le");
    EXPECT_EQ((*vocabulary)[2] + (*vocabulary)[3], "\xc3\xa9");
    EXPECT_EQ((*vocabulary)[4], "");  // skipped id
}

struct BadJson : NamedCase {
    const char* json;
};
class RefusedVocabulary : public ::testing::TestWithParam<BadJson> {};
TEST_P(RefusedVocabulary, IsNone) { EXPECT_FALSE(readWhisperVocabulary(GetParam().json)); }
// Ids index the table, so each must be a number, not negative, taken once, and not so large that
// the table grows out of proportion. A raw space is refused because the alphabet writes that byte
// as U+0120.
INSTANTIATE_TEST_SUITE_P(WhisperVocabulary, RefusedVocabulary,
                         ::testing::Values(BadJson{"NotJson", "{\"a\": "}, BadJson{"NotAnObject", "[1, 2]"},
                                           BadJson{"Empty", "{}"}, BadJson{"IdTakenTwice", R"({"a": 1, "b": 1})"},
                                           BadJson{"NegativeId", R"({"a": -1})"},
                                           BadJson{"HugeId", R"({"a": 99999999})"},
                                           BadJson{"IdNotANumber", R"({"a": "1"})"},
                                           BadJson{"OutsideTheByteAlphabet", R"({"\u4e2d": 0})"},
                                           BadJson{"SpaceIsNotInTheAlphabet", R"({" a": 0})"}),
                         caseName);

TEST(AddedTokens, ReadsNamesAndIds) {
    const auto tokens = readAddedTokens(R"({"<|de|>": 50261, "<|nocaptions|>": 50362})");
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->at("<|de|>"), 50261);
    // An id has to be a whole number; one bad entry refuses the text as a whole.
    EXPECT_FALSE(readAddedTokens(R"({"<|de|>": 1.5})"));
    EXPECT_FALSE(readAddedTokens("[]"));
}

struct Utf8Case : NamedCase {
    std::string bytes;
    std::string text;
};
class TokenBytesToText : public ::testing::TestWithParam<Utf8Case> {};
TEST_P(TokenBytesToText, GivesValidUtf8) { EXPECT_EQ(utf8TextOf(GetParam().bytes), GetParam().text); }
// Bytes that cannot be completed are dropped and the text around them kept: E2 opens a three-byte
// character, so with only 80 after it both go and "ja" remains, while a lone 80 between two
// letters leaves "az".
INSTANTIATE_TEST_SUITE_P(
    WhisperVocabulary, TokenBytesToText,
    ::testing::Values(Utf8Case{"Ascii", " Bonjour.", " Bonjour."},
                      // "é" split between two tokens: put together, it is whole again.
                      Utf8Case{"CharacterSplitAcrossTokens", std::string(" caf\xc3") + "\xa9", " café"},
                      Utf8Case{"Cyrillic", "\xd0\x9f\xd1\x80\xd0\xb8", "При"},
                      Utf8Case{"UnfinishedAtTheEnd", "ja\xe2\x80", "ja"},
                      Utf8Case{"StrayContinuationByte", "a\x80z", "az"}, Utf8Case{"Empty", "", ""}),
    caseName);

// Used by the reading test and by the start sequences, so the ids expected in both must change
// together with these.
constexpr const char* config = R"({
  "begin_suppress_tokens": [220, 50257], "decoder_start_token_id": 50258, "eos_token_id": 50257,
  "no_timestamps_token_id": 50363, "suppress_tokens": [1, 2, 50362],
  "task_to_id": {"transcribe": 50359, "translate": 50358},
  "lang_to_id": {"<|de|>": 50261, "<|en|>": 50259, "<|pt|>": 50267, "<|haw|>": 50352}})";

TEST(GenerationConfig, ReadsWhatDecodingNeeds) {
    const auto read = readGenerationConfig(config);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->startOfTranscript, 50258);
    EXPECT_EQ(read->endOfText, 50257);
    EXPECT_EQ(read->transcribe, 50359);
    EXPECT_EQ(read->noTimestamps, 50363);
    EXPECT_EQ(read->suppressTokens, (std::vector<std::int32_t>{1, 2, 50362}));
    EXPECT_EQ(read->beginSuppressTokens, (std::vector<std::int32_t>{220, 50257}));
    EXPECT_EQ(read->languageTokens.at("haw"), 50352);
}

class RefusedGenerationConfig : public ::testing::TestWithParam<BadJson> {};
TEST_P(RefusedGenerationConfig, IsNone) { EXPECT_FALSE(readGenerationConfig(GetParam().json)); }
// The last three hold all the top-level keys, so what refuses them is a value inside: no
// "transcribe" task, a language key without its bars, or a string where an id belongs.
INSTANTIATE_TEST_SUITE_P(
    GenerationConfig, RefusedGenerationConfig,
    ::testing::Values(
        BadJson{"NotJson", "{"}, BadJson{"Empty", "{}"},
        BadJson{"NoTranscribeTask", R"({"begin_suppress_tokens": [], "decoder_start_token_id": 1, "eos_token_id": 2,
          "no_timestamps_token_id": 3, "suppress_tokens": [], "task_to_id": {}, "lang_to_id": {}})"},
        BadJson{"LanguageNotInBars", R"({"begin_suppress_tokens": [], "decoder_start_token_id": 1, "eos_token_id": 2,
          "no_timestamps_token_id": 3, "suppress_tokens": [], "task_to_id": {"transcribe": 4},
          "lang_to_id": {"de": 5}})"},
        BadJson{"SuppressedIdNotANumber", R"({"begin_suppress_tokens": [], "decoder_start_token_id": 1,
          "eos_token_id": 2, "no_timestamps_token_id": 3, "suppress_tokens": ["x"],
          "task_to_id": {"transcribe": 4}, "lang_to_id": {}})"}),
    caseName);

struct StartCase : NamedCase {
    const char* locale;
    std::optional<std::array<std::int32_t, 4>> start;
};
class StartSequenceByLocale : public ::testing::TestWithParam<StartCase> {};
TEST_P(StartSequenceByLocale, IsTheLanguageThenTranscribeWithoutTimestamps) {
    // Dereferences the config unchecked, relying on the text above being readable, which the
    // GenerationConfig test asserts. For "de_DE" the language is "de", whose id 50261 goes second,
    // after the start token 50258 and before 50359 and 50363.
    EXPECT_EQ(startSequence(*readGenerationConfig(config), whisperLanguageOf(GetParam().locale)), GetParam().start);
}
// Only the part before "_" or "-" counts, in either case, so territory and encoding change
// nothing. "xx" is well formed but missing from lang_to_id, and "_DE" leaves an empty language;
// both give no sequence.
INSTANTIATE_TEST_SUITE_P(
    StartSequence, StartSequenceByLocale,
    ::testing::Values(StartCase{"German", "de_DE", std::array{50258, 50261, 50359, 50363}},
                      StartCase{"BrazilianPortuguese", "pt_BR.UTF-8", std::array{50258, 50267, 50359, 50363}},
                      StartCase{"Hyphenated", "de-AT", std::array{50258, 50261, 50359, 50363}},
                      StartCase{"UpperCase", "DE", std::array{50258, 50261, 50359, 50363}},
                      StartCase{"ThreeLetters", "haw_US", std::array{50258, 50352, 50359, 50363}},
                      StartCase{"UnknownLanguage", "xx_XX", std::nullopt},
                      StartCase{"NoLanguage", "_DE", std::nullopt}),
    caseName);

TEST(LanguageList, ReadsCodesAndSkipsComments) {
    const auto languages = readLanguageList("# served\nde\r\nfr\n\nhaw\n");
    ASSERT_TRUE(languages);
    EXPECT_EQ(*languages, (std::set<std::string, std::less<>>{"de", "fr", "haw"}));
    // A list without codes is refused as much as a malformed one. A code is two or three
    // lower-case letters and appears once: "d" is too short, "deut" too long, and even a trailing
    // space spoils "de ".
    for (const char* bad : {"", "# none\n", "de\nde\n", "DE\n", "d\n", "deut\n", "de \n", "pt_BR\n"}) {
        EXPECT_FALSE(readLanguageList(bad)) << bad;
    }
}

TEST(TokenChoice, TakesTheLikeliestTokenNotSuppressed) {
    const std::vector<float> logits{1.0f, 5.0f, 3.0f, 3.0f};
    const auto free = chooseToken(logits, {});
    EXPECT_EQ(free.id, 1);
    // The mask may be shorter than the logits: ids past its end are not suppressed, so an empty
    // one allows all. With 1 ruled out, 2 and 3 tie at 3.0 and the lower id wins.
    const auto suppressed = chooseToken(logits, {false, true});
    EXPECT_EQ(suppressed.id, 2);
    // Among tokens 0, 2, 3: log(e^3 / (e^1 + e^3 + e^3)).
    EXPECT_NEAR(suppressed.logProbability, 3.0 - std::log(std::exp(1.0) + 2 * std::exp(3.0)), 1e-9);
    // With nothing left to choose the id is -1, which must be checked before it is used as an
    // index.
    EXPECT_EQ(chooseToken(logits, {true, true, true, true}).id, -1);
    EXPECT_NEAR(probabilityOf(std::vector<float>{0.0f, 0.0f}, 1), 0.5, 1e-12);
}

// A beam's candidates: likeliest first, ties in the order of their ids,
// suppressed tokens never, each with the greedy choice's log probability.
TEST(TokenChoice, ListsTheLikeliestTokensNotSuppressed) {
    const std::vector<float> logits{1.0f, 5.0f, 3.0f, 3.0f, 4.0f};
    const auto ids = [](const std::vector<TokenChoice>& choices) {
        std::vector<std::int32_t> listed;
        for (const auto& choice : choices) listed.push_back(choice.id);
        return listed;
    };
    EXPECT_EQ(ids(likeliestTokens(logits, {}, 3)), (std::vector<std::int32_t>{1, 4, 2}));
    EXPECT_EQ(ids(likeliestTokens(logits, {false, true, false, false, true}, 2)), (std::vector<std::int32_t>{2, 3}));
    // Asking for more than the mask leaves gives a shorter list: four wanted, one allowed.
    EXPECT_EQ(ids(likeliestTokens(logits, {true, true, true, false, true}, 4)), (std::vector<std::int32_t>{3}));
    EXPECT_TRUE(likeliestTokens(logits, std::vector<bool>(5, true), 2).empty());
    // One token is suppressed and the other four are all listed, so their probabilities add up to
    // 1 only if the suppressed one is left out of the normalising sum too.
    const auto all = likeliestTokens(logits, {false, true}, 4);
    double total = 0;
    for (const auto& choice : all) total += std::exp(choice.logProbability);
    EXPECT_NEAR(total, 1.0, 1e-9);
    EXPECT_NEAR(all.front().logProbability, chooseToken(logits, {false, true}).logProbability, 1e-12);
}

struct EvidenceCase : NamedCase {
    // In order: no-speech probability, mean log probability, compression ratio, and whether the
    // text is a sound's label; those left out keep their defaults.
    DecodeEvidence evidence;
    bool stand;
};
class NoSpeechRule : public ::testing::TestWithParam<EvidenceCase> {};
TEST_P(NoSpeechRule, DecidesWhetherWordsStand) {
    // Judged with the default settings, so changed defaults can flip a case. At 0.15 the words
    // stand in spite of -1.5, 3.0 and a label; from 0.5 to 0.84 they fall if unlikely, looping or
    // a label; at 0.93 they fall although -0.2 and 1.0 look good.
    EXPECT_EQ(wordsStand(GetParam().evidence, WhisperSettings{}), GetParam().stand);
}
// Figures from real decodes (docs/benchmarks.md): telephone speech's
// no-speech probability reaches 0.84; silence gives 0.94-0.96, noise and
// tones from 0.43 up, with invented words, often looping or a sound's label.
INSTANTIATE_TEST_SUITE_P(
    WhisperSettings, NoSpeechRule,
    ::testing::Values(EvidenceCase{"ClearSpeech", {0.02, -0.2}, true},
                      EvidenceCase{"SureOfSpeechUnsureOfWords", {0.15, -1.5, 3.0, true}, true},
                      EvidenceCase{"DoubtfulButLikely", {0.84, -0.75, 1.3}, true},
                      EvidenceCase{"DoubtfulAndUnlikely", {0.5, -1.2, 1.3}, false},
                      EvidenceCase{"DoubtfulAndLooping", {0.7, -0.3, 4.1}, false},
                      EvidenceCase{"DoubtfulAndASoundsLabel", {0.68, -0.5, 1.0, true}, false},
                      EvidenceCase{"Silence", {0.93, -0.2, 1.0}, false}),
    caseName);

TEST(DecodeEvidence, MeasuresRepetitionAndSoundLabels) {
    EXPECT_GT(compressionRatioOf("de la ville de la ville de la ville de la ville de la ville de la ville"), 2.4);
    EXPECT_LT(compressionRatioOf("Veuillez composer le code d'accès de la conférence."), 1.5);
    EXPECT_EQ(compressionRatioOf(""), 1.0);
    // Capitals make a label, with punctuation, spaces and Cyrillic allowed; the lower-case letters
    // in "Radio USB", or having no letters at all, rule it out.
    EXPECT_TRUE(isSoundLabel("MUZIEK."));
    EXPECT_TRUE(isSoundLabel("ВЕСЕЛАЯ МУЗЫКА"));
    EXPECT_FALSE(isSoundLabel("USB"));  // too short to tell
    EXPECT_FALSE(isSoundLabel("Radio USB"));
    EXPECT_FALSE(isSoundLabel("..."));
}

TEST(TokenCap, GrowsWithTheAudioWithinBounds) {
    const WhisperSettings settings;
    // The cap starts at 10 so that even the shortest audio gets some tokens. Five seconds add 50,
    // which is 10 a second; at that rate 100 s would come to 1010, so the upper bound of 224
    // holds.
    EXPECT_EQ(tokenCap(0.0, settings), 10u);
    EXPECT_EQ(tokenCap(5.0, settings), 60u);
    EXPECT_EQ(tokenCap(100.0, settings), 224u);
}

TEST(WhisperSettings, DefaultsAreValidAndFaultsNamed) {
    EXPECT_EQ(WhisperSettings{}.validate(), std::nullopt);
    EXPECT_EQ(WhisperSettings{.longestWindowSeconds = 40}.validate(), "longestWindowSeconds must be from 1 to 30");
    // This rule ties two fields together: raising doubtfulNoSpeech alone breaks it against the
    // default ceiling, and the message names the ceiling.
    EXPECT_EQ(WhisperSettings{.doubtfulNoSpeech = 0.95}.validate(), "noSpeechCeiling must be longer than doubtfulNoSpeech");
    // A fault in the nested Whisper settings comes out of the outer validate() with its text
    // unchanged.
    EXPECT_EQ(MultilingualSettings{.whisper = {.tokensPerSecond = 0}}.validate(), "tokensPerSecond must be positive");
}

}  // namespace
}  // namespace velmora
