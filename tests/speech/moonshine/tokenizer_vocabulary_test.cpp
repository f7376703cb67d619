/*
 * Checks how a tokenizer file is split into tokens and how token ids become text again. The reader
 * gets the English model's own file and short byte strings in which a length comes before each
 * token's bytes; malformed input must give no vocabulary at all, not a partial one. The joining of
 * tokens is tested on a small vocabulary with a table of ids and texts.
 */
#include "speech/moonshine/tokenizer_vocabulary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// A file that cannot be opened gives an empty string, not an error.
std::string englishTokenizer() {
    std::ifstream in(VELMORA_ENGLISH_MODEL "/tokenizer.bin", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(TokenizerVocabulary, ReadsTheEnglishModelsTokensInIdOrder) {
    const auto vocabulary = readTokenizerVocabulary(englishTokenizer());
    ASSERT_TRUE(vocabulary);
    ASSERT_EQ(vocabulary->size(), 32768u);
    EXPECT_EQ((*vocabulary)[0], "<unk>");
    EXPECT_EQ((*vocabulary)[1], "<s>");
    EXPECT_EQ((*vocabulary)[2], "</s>");
    // One token per byte value, then the learnt pieces; "\u2581" marks a word's start.
    EXPECT_EQ((*vocabulary)[3], std::string(1, '\0'));
    // The byte tokens start at id 3, so byte 255 has id 3 + 255 = 258.
    EXPECT_EQ((*vocabulary)[258], "\xff");
    EXPECT_EQ((*vocabulary)[278], "\u2581the");
    // A token of length zero is a valid entry: it keeps its id and does not end the reading.
    EXPECT_EQ((*vocabulary)[31353], "");
}

struct Text : NamedCase {
    std::vector<std::int32_t> ids;
    std::string text;
};

class TokenText : public ::testing::TestWithParam<Text> {};

// Ids of a small vocabulary laid out as Moonshine's: three control tokens,
// then the rest.
TEST_P(TokenText, JoinsTheTokensWithEveryWordStartASpace) {
    // Ids are positions in this list, so its order must match the cases below. With eleven
    // entries, 10 is the last valid id and 11 the first outside.
    const std::vector<std::string> vocabulary{"<unk>", "<s>", "</s>", "\u2581Ten", "\u2581of", "\u2581clubs", ".",
                                              "\u2581\u2581", "\xc3", "\xa9", ""};
    EXPECT_EQ(tokenText(vocabulary, GetParam().ids), GetParam().text);
}

// Ids {7, 4} give two spaces from the double mark and one from the mark before "of", hence three.
// Ids {8, 9} are the bytes C3 and A9, which form one character in UTF-8 only once they are joined.
INSTANTIATE_TEST_SUITE_P(Cases, TokenText,
                         ::testing::Values(Text{"Words", {3, 4, 5, 6}, " Ten of clubs."},
                                           Text{"ControlTokensGiveNothing", {0, 1, 3, 2}, " Ten"},
                                           Text{"IdsOutsideTheVocabularyGiveNothing", {-1, 3, 11, 99999}, " Ten"},
                                           Text{"EveryMarkInATokenIsASpace", {7, 4}, "   of"},
                                           Text{"ByteTokensJoinIntoOneCharacter", {8, 9}, "\u00e9"},
                                           Text{"EmptyToken", {10, 6}, "."}),
                         caseName);

struct Malformed : NamedCase {
    std::string bytes;
};

class MalformedTokenizer : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedTokenizer, IsRefused) { EXPECT_FALSE(readTokenizerVocabulary(GetParam().bytes)); }

// A length of 5 with four bytes left is refused, and so is 0x81, whose high bit announces a second
// length byte, at the very end. 0x81 0x01 means 1 + 128 = 129 with three bytes left; its literal
// is split because the hex escape would otherwise take in "abc".
INSTANTIATE_TEST_SUITE_P(Cases, MalformedTokenizer,
                         ::testing::Values(Malformed{"LengthPastTheEnd", std::string("\x05<unk") },
                                           Malformed{"TwoByteLengthCut", std::string("\x03<s>\x81")},
                                           Malformed{"TwoByteLengthPastTheEnd", std::string("\x81\x01" "abc")},
                                           Malformed{"CutShort", englishTokenizer().substr(0, 100001)}),
                         caseName);

TEST(TokenizerVocabulary, TwoByteLengthsCarryTheLowSevenBitsFirst) {
    const std::string long_(200, 'x');
    // 0xC8 gives its low seven bits, 72, and 0x01 adds 128, which makes 200. Read the other way
    // round it would be 72 * 128 + 1 = 9217, past the end. The one-byte token behind it shows that
    // reading resumes at the right place.
    const auto vocabulary = readTokenizerVocabulary(std::string("\xc8\x01", 2) + long_ + "\x01y");
    ASSERT_TRUE(vocabulary);
    EXPECT_EQ(*vocabulary, (std::vector<std::string>{long_, "y"}));
}

}  // namespace
}  // namespace velmora::testing
