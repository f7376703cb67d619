/*
 * Checks that onlySpokenWords turns a raw decode into what was said: labels in brackets or
 * asterisks, music notes, emoji and loose symbols go, while words and their punctuation stay. Each
 * result is compared with the expected text and then put to holdsNonSpeechSymbol, a separate
 * judgement of the same rule.
 */
#include "speech/text/spoken_words.h"

#include <gtest/gtest.h>

#include "tests/speech/support/written_form.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// What decoders write beside speech, and the words a reader gets.
struct Decode : NamedCase {
    const char* written;
    const char* kept;
};

class SpokenWords : public ::testing::TestWithParam<Decode> {};

TEST_P(SpokenWords, KeepOnlyTheWordsAndTheirMarks) {
    const auto kept = onlySpokenWords(GetParam().written);
    EXPECT_EQ(kept, GetParam().kept);
    // Also guards the table: an expected text that itself held a symbol would pass the comparison
    // above but fail here.
    EXPECT_FALSE(holdsNonSpeechSymbol(kept)) << kept;
}

// What a removal leaves behind is tidied too. "It ended [applause]." would leave a mark on its
// own, which closes "ended" instead. A lone mark after another mark goes: "us. , then" gives "us.
// then". A symbol inside a word parts it, so "hash#tag" gives two words, and a bracket without its
// partner goes without taking words along.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpokenWords,
    ::testing::Values(
        Decode{"SpeechAsItIs", "Hello, it's 5 o'clock: 10% off \u201cnow\u201d!", "Hello, it's 5 o'clock: 10% off \u201cnow\u201d!"},
        Decode{"MusicNoteAfterASentence", "And so my fellow Americans. \u266a", "And so my fellow Americans."},
        Decode{"NotesAround", "\u266a\u266b We'll meet again \u266a", "We'll meet again"},
        Decode{"OnlyANote", "\u266a", ""},
        Decode{"BracketedLabel", "[Music]", ""},
        Decode{"LabelInTheMiddle", "It was late. [BLANK_AUDIO] We left.", "It was late. We left."},
        Decode{"ParenthesisedLabel", "(laughs) That's right.", "That's right."},
        Decode{"LabelOfSeveralWords", "Thank you. (upbeat music playing)", "Thank you."},
        Decode{"AsteriskLabel", "*sighs* Fine.", "Fine."},
        Decode{"AngleBracketLabel", "<noise> yes", "yes"},
        Decode{"StrayBracket", "word] and (more", "word and more"},
        Decode{"LoneDash", "- Come in. - Thanks.", "Come in. Thanks."},
        Decode{"LoneMarkClosesTheWordBefore", "us . then", "us. then"},
        Decode{"LoneMarkAfterAMarkGoes", "us. , then", "us. then"},
        Decode{"LoneMarkAtTheStartGoes", ". then", "then"},
        Decode{"MarkLeftByALabel", "It ended [applause].", "It ended."},
        Decode{"Emoji", "Great job \U0001F44D\uFE0F see you \U0001F468\u200D\U0001F469", "Great job see you"},
        Decode{"SymbolsInAWord", "hash#tag ~home~", "hash tag home"},
        Decode{"ReplacementLetterStays", "caf\uFFFD", "caf\uFFFD"},
        Decode{"WhiteSpaceMadeSingle", "  two\t words\n", "two words"}),
    caseName);

}  // namespace
}  // namespace velmora::testing
