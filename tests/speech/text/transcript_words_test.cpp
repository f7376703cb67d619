/*
 * Checks how transcriptWords splits a text into words for comparing: each comes out case-folded
 * and without punctuation, along with the place in the original text where it ends.
 */
#include "speech/text/transcript_words.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

struct WordsCase : NamedCase {
    std::string text;
    std::vector<std::string> compared;
    // Byte offsets into `text`, just past the word's last letter, not counts of characters.
    std::vector<std::size_t> ends;
};

class TranscriptWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(TranscriptWords, AreFoldedWithoutPunctuationAndEndAtTheirLastLetter) {
    std::vector<std::string> compared;
    std::vector<std::size_t> ends;
    for (const auto& word : transcriptWords(GetParam().text)) {
        compared.push_back(word.compared);
        ends.push_back(word.end);
    }
    EXPECT_EQ(compared, GetParam().compared);
    EXPECT_EQ(ends, GetParam().ends);
}

// In "ill-disposed — men" the dash takes three bytes, so "men" starts at 17 and ends at 20.
// Folding may change the letters, yet the offsets stay those of the source: "Straße" compares as
// "strasse" and ends at 14, after the two-byte "É" and "ß".
INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptWords,
    ::testing::Values(WordsCase{"PunctuationAndCapitals", "Hello, world.", {"hello", "world"}, {5, 12}},
                      WordsCase{"DashesSeparate", "ill-disposed — men", {"ill", "disposed", "men"}, {3, 12, 20}},
                      WordsCase{"ApostrophesVanish", "don't", {"dont"}, {5}},
                      WordsCase{"UnicodeCaseFolds", "ÉCOLE Straße", {"école", "strasse"}, {6, 14}},
                      WordsCase{"MarksAloneAreNoWords", "“ … ”", {}, {}},
                      WordsCase{"BytesThatAreNotUtf8CompareAsTheyAre", "a\xff b", {"a\xff", "b"}, {2, 4}}),
    caseName);

}  // namespace
}  // namespace velmora::testing
