#include "speech/moonshine/tokenizer_vocabulary.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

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
    EXPECT_EQ((*vocabulary)[258], "\xff");
    EXPECT_EQ((*vocabulary)[278], "\u2581the");
    EXPECT_EQ((*vocabulary)[31353], "");
}

TEST(TokenizerVocabulary, TokenListHasOneBase64LinePerIdThatSurvivesAnyBytes) {
    const auto list = sherpaTokenList({"<unk>", std::string(1, '\0'), "\u2581the", "", "ab", "abc"});
    EXPECT_EQ(list, "PHVuaz4= 0\nAA== 1\n4paBdGhl 2\n 3\nYWI= 4\nYWJj 5\n");

    const auto english = sherpaTokenList(*readTokenizerVocabulary(englishTokenizer()));
    std::istringstream lines(english);
    std::size_t count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        ASSERT_EQ(line.substr(line.rfind(' ') + 1), std::to_string(count));
    }
    EXPECT_EQ(count, 32768u);
}

struct Malformed : NamedCase {
    std::string bytes;
};

class MalformedTokenizer : public ::testing::TestWithParam<Malformed> {};

TEST_P(MalformedTokenizer, IsRefused) { EXPECT_FALSE(readTokenizerVocabulary(GetParam().bytes)); }

INSTANTIATE_TEST_SUITE_P(Cases, MalformedTokenizer,
                         ::testing::Values(Malformed{"LengthPastTheEnd", std::string("\x05<unk") },
                                           Malformed{"TwoByteLengthCut", std::string("\x03<s>\x81")},
                                           Malformed{"TwoByteLengthPastTheEnd", std::string("\x81\x01" "abc")},
                                           Malformed{"CutShort", englishTokenizer().substr(0, 100001)}),
                         caseName);

TEST(TokenizerVocabulary, TwoByteLengthsCarryTheLowSevenBitsFirst) {
    const std::string long_(200, 'x');
    const auto vocabulary = readTokenizerVocabulary(std::string("\xc8\x01", 2) + long_ + "\x01y");
    ASSERT_TRUE(vocabulary);
    EXPECT_EQ(*vocabulary, (std::vector<std::string>{long_, "y"}));
}

}  // namespace
}  // namespace velmora::testing
