/*
 * Checks the word comparison used to score recognised speech: the edit count, the distinct words
 * shared with a reference, and the test for punctuation. The edit cases run from a table, each
 * differing from its reference in one respect, and the other two functions are checked directly.
 */
#include "tests/speech/support/word_error_rate.h"

#include <gtest/gtest.h>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

struct WerCase : NamedCase {
    const char* reference;
    const char* hypothesis;
    std::size_t errors;
};

class WordErrorRate : public ::testing::TestWithParam<WerCase> {};

TEST_P(WordErrorRate, CountsEditsAgainstTheReference) {
    const auto& param = GetParam();
    const auto result = wordErrors(param.reference, param.hypothesis);
    EXPECT_EQ(result.errors, param.errors);
    // One count serves the whole table, so a new case needs a reference of exactly four words once
    // hyphens are split.
    EXPECT_EQ(result.referenceWords, 4u);
}

// Substitution, deletion and insertion cost one edit each, and an empty hypothesis costs one
// deletion for each of the four words. The cases expecting 0 cover normalisation: "Mr.
// ill-disposed man" becomes "mister ill disposed man", and "4" becomes "four". In the French case
// the no-break spaces turn into plain ones before the marks are removed.
INSTANTIATE_TEST_SUITE_P(Cases, WordErrorRate,
                         ::testing::Values(WerCase{"Same", "go forward ten meters", "Go forward  ten meters", 0},
                                           WerCase{"Substitution", "go forward ten meters", "go forward two meters", 1},
                                           WerCase{"Deletion", "go forward ten meters", "go ten meters", 1},
                                           WerCase{"Insertion", "go forward ten meters", "go go forward ten meters", 1},
                                           WerCase{"Nothing", "go forward ten meters", "", 4},
                                           WerCase{"Punctuated", "go forward ten meters", "Go forward, ten meters.", 0},
                                           WerCase{"Hyphenated", "mister ill disposed man", "Mr. ill-disposed man", 0},
                                           WerCase{"Apostrophe", "don't go ten meters", "Don't go ten meters!", 0},
                                           WerCase{"Digits", "four queen five five", "4 queen, 5, 5.", 0},
                                           WerCase{"FrenchSpacing", "vraiment tu viens demain", "Vraiment\u202F? Tu viens demain\u00A0!", 0}),
                         caseName);

TEST(WordsInCommon, CountsDistinctWordsOfTheReferenceIgnoringCase) {
    // "he", "was", "not" and "an" match; "illness" does not, as whole words are compared and "ill"
    // is only its beginning.
    EXPECT_EQ(wordsInCommon("He was not an illness", "he was not an ill disposed young man"), 4u);
    // Three spellings of one word count once.
    EXPECT_EQ(wordsInCommon("was was WAS", "he was"), 1u);
    EXPECT_EQ(wordsInCommon("", "he was"), 0u);
}

TEST(HasPunctuation, CountsMarksButNotTheApostropheOrHyphen) {
    EXPECT_TRUE(hasPunctuation("Go forward, ten meters"));
    EXPECT_TRUE(hasPunctuation("Ten meters?"));
    EXPECT_FALSE(hasPunctuation("don't go ill-disposed"));
    EXPECT_FALSE(hasPunctuation(""));
}

}  // namespace
}  // namespace velmora::testing
