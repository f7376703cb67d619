/*
 * Feeds raw engine text to a Transcript and compares the single string it formats from the
 * finished utterances and the one in progress. A fixture first replays each case's finished
 * utterances, so both suites start from an existing history. The formatting suite then sets a
 * current utterance and formats it with or without capitals. The revision suite rewrites the last
 * finished utterance before new words arrive, and always formats without capitals.
 */
#include "speech/pocketsphinx/transcript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// Starts from a transcript whose utterances, the case's `finishedUtterances`,
// have ended, each first in progress, as the engine reports them.
template <class Case>
class FinishedTranscript : public ::testing::TestWithParam<Case> {
protected:
    FinishedTranscript() {
        // The base class depends on Case, so GetParam is found only through this->. Calling it in
        // a constructor works because gtest sets the parameter before it creates the fixture.
        for (const auto& utterance : this->GetParam().finishedUtterances) {
            transcript.setCurrent(utterance);
            transcript.finishCurrent(utterance);
        }
    }

    Transcript transcript;
};

struct TranscriptCase : NamedCase {
    std::vector<std::string> finishedUtterances;
    std::string current;
    // Capitals apply to the joined text, not to each utterance: "island" then "ice" gives "Island
    // ice".
    bool capitalised;
    std::string expected;
};

class TranscriptFormatting : public FinishedTranscript<TranscriptCase> {};

TEST_P(TranscriptFormatting, GivesPlainWords) {
    transcript.setCurrent(GetParam().current);
    EXPECT_EQ(transcript.formatted(GetParam().capitalised), GetParam().expected);
}

// Fillers go together with their spaces, while a bracketed number is cut only from the end of a
// word, so a lone "(2)" stays. A byte that is not valid UTF-8 becomes U+FFFD, the bytes EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptFormatting,
    ::testing::Values(
        TranscriptCase{"SilenceAndNoiseTokensDropped", {}, "<s> go <sil> forward [NOISE] ++BREATH++ ten +NSN+ </s>",
                       false, "go forward ten"},
        TranscriptCase{"PronunciationVariantsStripped", {}, "read(2) the(3) book", false, "read the book"},
        TranscriptCase{"FillerVariantsDropped", {}, "go ++BREATH++(2) [NOISE](3) +NSN+(2) ten", false, "go ten"},
        TranscriptCase{"OnlyDigitsMakeAVariant", {}, "a(b) (2) c()", false, "a(b) (2) c()"},
        TranscriptCase{"WhiteSpaceCollapsed", {}, "  go \t forward\n ten  ", false, "go forward ten"},
        TranscriptCase{"NothingButFillers", {"<sil> [NOISE]"}, "<s> </s>", true, ""},
        TranscriptCase{"UtterancesJoinedWithOneSpace", {"go forward", "<sil>", "ten"}, "meters", false,
                       "go forward ten meters"},
        TranscriptCase{"EmptyCurrentUtterance", {"go forward"}, "", false, "go forward"},
        TranscriptCase{"NoCapitalsUnlessAsked", {}, "i think i'm here", false, "i think i'm here"},
        TranscriptCase{"PronounAndContractionsCapitalised", {"i said"}, "i'm sure i've seen i'll go i'd it is", true,
                       "I said I'm sure I've seen I'll go I'd it is"},
        TranscriptCase{"FirstLetterCapitalised", {"island"}, "ice", true, "Island ice"},
        TranscriptCase{"WordsStartingWithIUntouched", {}, "if it is ice", true, "If it is ice"},
        TranscriptCase{"NonAsciiFirstLetter", {}, "élan vital", true, "Élan vital"},
        TranscriptCase{"Latin1WordMadeValid", {"caf\xE9"}, "cr\xE8me", false, "caf\xEF\xBF\xBD cr\xEF\xBF\xBDme"}),
    caseName);

// The second pass replaces the words of the utterance that just ended and
// nothing else: not the utterances before it, not the one in progress.
struct RevisionCase : NamedCase {
    // Each case has at least one, as the revision needs an ended utterance to replace. One without
    // words counts too: after "[NOISE]" the revision "ten" fills that utterance and leaves "go
    // forward" alone.
    std::vector<std::string> finishedUtterances;
    std::string revision;
    std::string expected;
};

class TranscriptRevision : public FinishedTranscript<RevisionCase> {};

TEST_P(TranscriptRevision, ReplacesTheLastFinishedUtteranceOnly) {
    // Revised before the next utterance has words. A revision to "<sil>" must leave no double
    // space: "go forward and on".
    transcript.reviseLastFinished(GetParam().revision);
    transcript.setCurrent("and on");
    EXPECT_EQ(transcript.formatted(false), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TranscriptRevision,
    ::testing::Values(
        RevisionCase{"WordsReplaced", {"go forward", "ten meatus"}, "<s> ten meters </s>", "go forward ten meters and on"},
        RevisionCase{"WordsRemoved", {"go forward", "ten"}, "<sil>", "go forward and on"},
        RevisionCase{"WordsGivenToAnUtteranceThatHadNone", {"go forward", "[NOISE]"}, "ten", "go forward ten and on"},
        RevisionCase{"OnlyUtterance", {"ten meatus"}, "ten meters", "ten meters and on"}),
    caseName);

}  // namespace
}  // namespace velmora::testing
