/*
 * Checks which text stands when a later decode revises one the reader has already seen. The first
 * suite gives revisionThatStands the two texts alone, where the revision's words win unless it
 * dropped a long phrase, and the old marks return if it came without any. The second suite also
 * passes the revision's words one by one with a flag for doubt, which lets doubted words at the
 * end be left out. Both share one case type, but the second reads a '~' in `revised` as the doubt
 * flag and strips it before the call.
 */
#include "speech/text/revision_choice.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// What the reader saw of some speech, a decode that replaces it, and the
// text that stands.
struct Revision : NamedCase {
    // Empty when the reader had seen nothing, which both suites cover: the revision then has no
    // words or marks to be measured against.
    const char* replaced;
    const char* revised;
    const char* stands;
};

class RevisionChoice : public ::testing::TestWithParam<Revision> {};

// Without the list of heard words no word counts as doubted, so these cases turn on the two texts
// alone.
TEST_P(RevisionChoice, KeepsItsWordsAndNeverLosesTheMarksTheTextItReplacesHad) {
    EXPECT_EQ(revisionThatStands(GetParam().replaced, GetParam().revised), GetParam().stands);
}

// Marks return to words both texts share. In WithoutMarksAndAWordChanged the first full stop
// followed "times", now "time", so it is lost, while the capital at the start and the stop after
// the last "times" come back. In MarkedWordsChanged both marked words differ, so nothing returns.
// A revision with some marks of its own is left as it is, even with one fewer. A skipped phrase of
// six words is put back, with the capitals around it adjusted to the marks; a skipped phrase of
// three stays out.
INSTANTIATE_TEST_SUITE_P(
    Cases, RevisionChoice,
    ::testing::Values(
        Revision{"BetterWordsStand", "Ten of cloves, four queen of gloves.", "Ten of clubs, four queen of clubs.",
                 "Ten of clubs, four queen of clubs."},
        Revision{"BetterMarksStand", "Ever tried ever failed", "Ever tried, ever failed.", "Ever tried, ever failed."},
        Revision{"NothingToReplace", "", "Hello there.", "Hello there."},
        Revision{"ContextDecodeWithoutMarks",
                 "And so my fellow Americans, ask not what your country can do for you. Ask what you can do for "
                 "your country.",
                 "And so my fellow Americans ask not what your country can do for you ask what you can do for your "
                 "country",
                 "And so my fellow Americans, ask not what your country can do for you. Ask what you can do for "
                 "your country."},
        Revision{"WithoutMarksAndAWordChanged", "It was the best of times. It was the worst of times.",
                 "it was the best of time it was the worst of times", "It was the best of time it was the worst of times."},
        Revision{"OneMarkLessStands", "Fail again, fail better.", "Fail again fail better.", "Fail again fail better."},
        Revision{"MarkedWordsChanged", "Ten of clubs. Four queen of gloves.", "Ten of cloves four queen of cloves",
                 "Ten of cloves four queen of cloves"},
        Revision{"FewerWordsStand", "Ten of clubs. The young dash would have been bossed, but",
                 "Ten of clubs.", "Ten of clubs."},
        Revision{"FewerWordsBeforeStand", "The young dash would have been bossed. Ten of clubs.", "Ten of clubs.",
                 "Ten of clubs."},
        Revision{"SkippedPhraseComesBack",
                 "It was the best of times, it was the worst of times, it was the age of wisdom.",
                 "It was the best of times. It was the age of wisdom.",
                 "It was the best of times. It was the worst of times, it was the age of wisdom."},
        Revision{"ThreeSkippedWordsStayOut", "Ten of clubs, the young dash, four queen of clubs.",
                 "Ten of clubs, four queen of clubs.", "Ten of clubs, four queen of clubs."},
        Revision{"SkippedWordsTheRevisionReplacedStayOut", "He was not an old spouse, a man and a wife.",
                 "He was not an ill-disposed man.", "He was not an ill-disposed man."}),
    caseName);

// The same with the words the model doubted: in `revised`, each is marked
// with a leading '~'.
class DoubtedRevision : public ::testing::TestWithParam<Revision> {};

// The revised text and the word list are built in one pass, so they hold the same words in the
// same order, marks included. "Ten of clubs ~joined." becomes the text "Ten of clubs joined." and
// four heard words, of which the last is doubtful; the result must be "Ten of clubs."
TEST_P(DoubtedRevision, LeavesOutOnlyTheDoubtedWordsPastTheEndOfTheTextItReplaces) {
    std::vector<HeardWord> heard;
    std::string revised;
    std::istringstream words(GetParam().revised);
    for (std::string word; words >> word;) {
        // Reading with >> never yields an empty word, so front() has a letter to look at.
        const bool doubtful = word.front() == '~';
        if (doubtful) word.erase(0, 1);
        // Words are joined by single spaces, with none before the first.
        revised += (revised.empty() ? "" : " ") + word;
        heard.push_back({word, doubtful});
    }
    EXPECT_EQ(revisionThatStands(GetParam().replaced, revised, heard), GetParam().stands);
}

// A doubted word goes when it lies past the last word both texts share and no sure word follows
// it. In "Ten of clubs, ~four queen." the sure "queen" keeps "four". "Seven of ~clothes." keeps
// its end, because the reader had "clubs" in that place and it is a replacement, not an addition.
// With nothing seen before, the end of the text is trimmed alike: "~Joined the ~club, then ~so."
// loses "so", and its full stop closes "then".
INSTANTIATE_TEST_SUITE_P(
    Cases, DoubtedRevision,
    ::testing::Values(
        Revision{"DoubtedWordAfterTheLastSharedOneGoes", "Ten of clubs.", "Ten of clubs ~joined.", "Ten of clubs."},
        Revision{"DoubtedRunAfterTheLastSharedWordGoes", "Ten of clubs.", "Ten of clubs ~well, ~yes ~and ~joined?",
                 "Ten of clubs."},
        Revision{"DoubtedWordsAtTheEndOfAnUnreadTextGo", "", "~Joined the ~club, then ~so.", "Joined the club, then."},
        Revision{"DoubtedWordsAtTheStartStay", "Tried, ever failed.", "~Ever tried, ever failed.",
                 "Ever tried, ever failed."},
        Revision{"SureWordAfterTheLastSharedOneStays", "Ten of clubs.", "Ten of clubs, four.", "Ten of clubs, four."},
        Revision{"DoubtedWordBeforeASureOneStays", "Ten of clubs.", "Ten of clubs, ~four queen.",
                 "Ten of clubs, four queen."},
        Revision{"DoubtedWordBetweenSharedOnesStays", "We had nothing before us were all going.",
                 "We had nothing before us ~We were all going.", "We had nothing before us We were all going."},
        Revision{"DoubtedWordWhereTheReaderHadAnotherStays", "Seven of clubs.", "Seven of ~clothes.",
                 "Seven of clothes."},
        Revision{"DoubtedWordsBesideAReaderSharingNothingStay", "Gloves.", "~Clubs.", "Clubs."}),
    caseName);

}  // namespace
}  // namespace velmora::testing
