/*
 * Runs two tables of cases over sequences of partial texts. The first pins down RetractionCount,
 * the counter that says whether a partial takes back words a reader had already seen settled. The
 * second feeds decodes with made-up times to a PartialStabilizer, compares the text it shows after
 * each, and passes that shown text through the same counter. The first table therefore backs the
 * second: a retraction count there means what the Retractions cases say it means. Both objects
 * remember earlier input, so the order within a case matters and each case starts with new ones.
 */
#include "speech/text/partial_stabilizer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/speech/support/retraction_count.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

// One step of a case: a raw decode going into the stabilizer, or a text going straight into the
// counter.
struct Partial {
    std::string text;
    // False unless given, so a bare {"text"} in the tables is an ordinary partial. A revision may
    // replace settled words without that counting as a retraction.
    bool isRevision = false;
};

Partial revision(std::string text) { return {std::move(text), true}; }

// --- What counts as a retraction.

struct CountCase : NamedCase {
    std::vector<Partial> partials;
    // One flag for each entry of `partials`, in the same order. The first is false in these cases,
    // as nothing was shown before it.
    std::vector<bool> retracts;
};

class Retractions : public ::testing::TestWithParam<CountCase> {};

// A single counter sees the whole sequence, because whether a word is settled depends on the
// partials before it. The flags are compared as one list, so a failure shows at which step the
// answer differs.
TEST_P(Retractions, AreTheWordsTakenBackOtherThanTheLastShown) {
    RetractionCount count;
    std::vector<bool> retracts;
    for (const auto& partial : GetParam().partials) retracts.push_back(count.add(partial.text, partial.isRevision));
    EXPECT_EQ(retracts, GetParam().retracts);
    // Partials that retract nothing, and revisions, are counted too.
    EXPECT_EQ(count.partials(), GetParam().partials.size());
}

// A word settles once another has followed it. In TheDemosFlicker, "in real" to "amiable" takes
// back "in", which was not the last word, so it retracts; "amiable" to "in real boy" changes just
// the last word and does not. Settling outlasts a shorter partial: after "a b c" and "a b", the
// word "b" is last again, yet turning it into "x" still retracts. A revision is exempt itself, but
// its words settle like others: after revision("x y"), "z w" retracts "x".
INSTANTIATE_TEST_SUITE_P(
    Cases, Retractions,
    ::testing::Values(
        CountCase{"WordsAddedNeverRetract", {{"hello"}, {"hello world"}, {"hello world again"}}, {false, false, false}},
        CountCase{"TheLastWordMayChange", {{"in real"}, {"in rail"}, {"in"}}, {false, false, false}},
        CountCase{"TheDemosFlicker",
                  {{"in real"}, {"amiable"}, {"in real boy"}, {"amiable in"}},
                  {false, true, false, true}},
        CountCase{"CaseAndPunctuationAreNoChange",
                  {{"hello world today"}, {"Hello, world. Today"}, {"HELLO world—today"}},
                  {false, false, false}},
        CountCase{"DroppingASettledWordRetracts", {{"a b c"}, {"a b"}, {"a"}}, {false, false, true}},
        CountCase{"AWordStaysSettledWhilePartialsShrink", {{"a b c"}, {"a b"}, {"a x"}}, {false, false, true}},
        CountCase{"ARevisionMayChangeAnything",
                  {{"a b c"}, revision("x y"), {"z w"}, revision("q")},
                  {false, false, true, false}}),
    caseName);

// --- What the stabilizer shows.

struct StabilizerCase : NamedCase {
    // How long decodes must agree on a word before it is taken as settled.
    double agreementSeconds;
    // With 0.4 and 0.5, two decodes in a row agree for long enough. With 0.25 and 0.1 it takes
    // four: the third is 0.2 s after the first, the fourth 0.3 s.
    double secondsBetweenDecodes;
    std::vector<Partial> decodes;
    // The whole text on show after each decode, not what that decode added.
    std::vector<std::string> shown;
    std::size_t retractions;  // of the partials shown
};

class Stabilizer : public ::testing::TestWithParam<StabilizerCase> {};

// Time is passed in rather than read from a clock, so the cases need no waiting and give the same
// result however slow the machine is.
TEST_P(Stabilizer, ShowsOnlyTheWordsDecodesAgreeOnAndTheNewestNext) {
    PartialStabilizer stabilizer(PartialStabilizerSettings{.agreementSeconds = GetParam().agreementSeconds});
    RetractionCount count;
    std::vector<std::string> shown;
    // An arbitrary start other than zero: what counts is the time between decodes.
    double seconds = 100;
    for (const auto& decode : GetParam().decodes) {
        seconds += GetParam().secondsBetweenDecodes;
        shown.push_back(stabilizer.show(decode.text, decode.isRevision, seconds));
        // The counter gets what was shown, not what was decoded, so a wavering decode that the
        // stabilizer holds back costs nothing.
        count.add(shown.back(), decode.isRevision);
    }
    EXPECT_EQ(shown, GetParam().shown);
    EXPECT_EQ(count.retractions(), GetParam().retractions);
}

// A first decode shows one word, since nothing agrees with it yet. In the second case "in real"
// shows "in"; "amiable" then replaces that last word, which is no retraction. A changed settled
// word waits: "a x c d" after "a b c d" leaves the text alone, and "a x c d e" confirms the "x"
// and costs the one retraction. Where the shown text stops before the end of its decode, the last
// word loses its mark: "well, then" shows "well", but "well, now then" shows "well, now".
INSTANTIATE_TEST_SUITE_P(
    Cases, Stabilizer,
    ::testing::Values(
        StabilizerCase{"TheFirstDecodeShowsItsFirstWordAtOnce",
                       0.4, 0.5,
                       {{"hello world"}, {"hello world again"}},
                       {"hello", "hello world again"},
                       0},
        StabilizerCase{"TheDemosFlickerStaysInTheLastWord",
                       0.4, 0.5,
                       {{"in real"}, {"amiable"}, {"in real boy"}, {"amiable in"}, {"amiable in real"}},
                       {"in", "amiable", "in", "amiable", "amiable in real"},
                       0},
        StabilizerCase{"AChangeToSettledWordsWaitsForASecondDecode",
                       0.4, 0.5,
                       {{"a b c"}, {"a b c d"}, {"a x c d"}, {"a x c d e"}},
                       {"a", "a b c d", "a b c d", "a x c d e"},
                       1},
        StabilizerCase{"AChangeTheNextDecodeDropsIsNeverShown",
                       0.4, 0.5,
                       {{"a b c"}, {"a b c d"}, {"a x c d"}, {"a b c d e"}, {"a b c d e f"}},
                       {"a", "a b c d", "a b c d", "a b c d", "a b c d e f"},
                       0},
        StabilizerCase{"ShorterDecodesKeepSettledWords",
                       0.4, 0.5,
                       {{"a b c"}, {"a b c d"}, {"a b"}, {"a b c d e"}},
                       {"a", "a b c d", "a b c d", "a b c d"},
                       0},
        StabilizerCase{"CaseAndPunctuationChangeFreely",
                       0.4, 0.5,
                       {{"well then we go"}, {"Well, then we go now."}, {"Well, then, we go now"}},
                       {"well", "Well, then we go now.", "Well, then, we go now"},
                       0},
        StabilizerCase{"AWordShownWithoutAllOfItsDecodeLosesItsComma",
                       0.4, 0.5,
                       {{"well, then"}, {"well, now then"}},
                       {"well", "well, now"},
                       0},
        StabilizerCase{"ARevisionIsShownAsItComes",
                       0.4, 0.5,
                       {{"a b"}, revision("a x y."), {"a x y. z w"}, revision("a x y. z w.")},
                       {"a", "a x y.", "a x y. z", "a x y. z w."},
                       0},
        StabilizerCase{"AfterARevisionTheNextWordShowsAtOnce",
                       0.25, 0.1,
                       {{"a b"}, revision("a b."), {"a b. c d"}, {"a b. c d"}},
                       {"a", "a b.", "a b. c", "a b. c"},
                       0},
        StabilizerCase{"QuickDecodesMustAgreeForTheWholeTime",
                       0.25, 0.1,
                       {{"a b c"}, {"a b c"}, {"a b c"}, {"a b c"}},
                       {"a", "a", "a", "a b c"},
                       0},
        StabilizerCase{"QuickDecodesThatWaverShowNoChange",
                       0.25, 0.1,
                       {{"a b c"}, {"a b c"}, {"a b c"}, {"a b c"}, {"a x c"}, {"a x c"}, {"a b c d"}, {"a x c d"}},
                       {"a", "a", "a", "a b c", "a b c", "a b c", "a b c", "a b c"},
                       0},
        StabilizerCase{"QuickDecodesAgreeingOnAChangeLongEnoughShowIt",
                       0.25, 0.1,
                       {{"a b c"}, {"a b c"}, {"a b c"}, {"a b c"}, {"a x c"}, {"a x c"}, {"a x c"}, {"a x c d"}},
                       {"a", "a", "a", "a b c", "a b c", "a b c", "a b c", "a x c d"},
                       1}),
    caseName);

}  // namespace
}  // namespace velmora::testing
