// Whole runs of the dictation object against scripted platform fakes, checked
// the way a host sees them: every line on standard output and the exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "dictation/dictation.h"
#include "tests/support/child_run.h"
#include "tests/support/fake_platform.h"
#include "tests/support/named_case.h"
#include "tests/support/records.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

// The script acts on a run that has already begun, and expected is the complete output, so a
// surplus line fails a case just as a missing one does. In these tables a run that ends with a
// final record exits with 0 and one that ends with an error record with 1.
struct RunCase : NamedCase {
    std::function<void(Scenario&)> script;
    Lines expected;
    int exitStatus;
    // Last and with a default, so a case that needs nothing unusual from the platform can leave it
    // out.
    FakeScript platform = {};
};

// A dictation ends by ending its process, so the scenario runs in a child whose output and status
// are collected. Once the run has ended, the rest of the script no longer executes.
ChildOutcome run(const RunCase& c) {
    return runInChild([&] {
        Scenario scenario(c.platform);
        scenario.begin();
        c.script(scenario);
    });
}

class DictationRun : public ::testing::TestWithParam<RunCase> {};

TEST_P(DictationRun, WritesExactlyTheseRecordsAndExits) {
    const RunCase& c = GetParam();
    const ChildOutcome outcome = run(c);
    EXPECT_EQ(outcome.lines, c.expected);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
    // Diagnostics on standard error would fail a case even when its records are right.
    EXPECT_EQ(outcome.standardError, "");
}

// Transcript updates: each row of the decision table, judged on the stream.
INSTANTIATE_TEST_SUITE_P(
    Receive, DictationRun,
    ::testing::Values(
        RunCase{"changed_transcript_writes_partial_then_final_ends_run",
                [](Scenario& s) {
                    // The final repeats the last partial on purpose: a final record is written
                    // even if its text is no news, because it marks the end of the run.
                    s.partial("hello");
                    s.partial("hello world");
                    s.finalResult("hello world");
                },
                {lines::ready, lines::partial("hello"), lines::partial("hello world"), lines::final("hello world")},
                0},
        RunCase{"first_empty_transcript_writes_nothing",
                [](Scenario& s) {
                    // The transcript starts out empty, so an empty first result changes nothing
                    // and gives no partial. The final is still written, with empty text.
                    s.partial("");
                    s.finalResult("");
                },
                {lines::ready, lines::final("")},
                0},
        RunCase{"repeated_transcript_writes_no_second_partial",
                [](Scenario& s) {
                    // A result is compared with the transcript held so far, and an equal one is
                    // dropped without a line.
                    s.partial("hello");
                    s.partial("hello");
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::final("hello")},
                0},
        RunCase{"shorter_or_empty_transcript_replaces_the_old_one",
                [](Scenario& s) {
                    // The comparison asks whether the text differs, not whether it grew. Going
                    // from "hello" to "" is therefore a change and writes an empty partial, unlike
                    // an empty result at the start.
                    s.partial("hello there");
                    s.partial("hello");
                    s.partial("");
                    s.finalResult("");
                },
                {lines::ready, lines::partial("hello there"), lines::partial("hello"), lines::partial(""),
                 lines::final("")},
                0},
        RunCase{"final_with_new_transcript_writes_no_partial",
                [](Scenario& s) {
                    // The final record carries the new words itself, so no partial announces them
                    // first.
                    s.partial("hello");
                    s.finalResult("hello world");
                },
                {lines::ready, lines::partial("hello"), lines::final("hello world")},
                0},
        RunCase{"result_and_error_deal_with_the_result_first",
                [](Scenario& s) { s.deliver(RecognitionResult{{"hello"}, false}, RecognitionError{"gone"}); },
                {lines::ready, lines::partial("hello"), lines::final("hello")},
                0},
        RunCase{"final_result_with_error_ends_with_final",
                [](Scenario& s) { s.deliver(RecognitionResult{{"hello"}, true}, RecognitionError{"gone"}); },
                {lines::ready, lines::final("hello")},
                0},
        RunCase{"callback_with_neither_does_nothing",
                [](Scenario& s) {
                    // An empty callback must neither end the run nor touch the transcript; the two
                    // results after it are handled as usual.
                    s.deliver(std::nullopt, std::nullopt);
                    s.partial("hello");
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::final("hello")},
                0},
        RunCase{"error_before_stop_with_empty_transcript_fails",
                [](Scenario& s) { s.recognitionError(); },
                {lines::ready, lines::recognitionFailed},
                1},
        RunCase{"audio_failure_before_any_speech_is_an_audio_error",
                [](Scenario& s) { s.deliver(std::nullopt, RecognitionError{"gone", "Connection terminated"}); },
                {lines::ready, R"({"type":"error","code":"audio_failed",)"
                               R"("message":"The microphone could not be opened: Connection terminated"})"},
                1},
        RunCase{"audio_failure_after_speech_ends_with_the_words_heard",
                [](Scenario& s) {
                    // Words already heard outweigh the audio failure: they end the run as a final
                    // with status 0. The same failure with an empty transcript gives audio_failed
                    // and status 1.
                    s.partial("hello");
                    s.deliver(std::nullopt, RecognitionError{"gone", "Connection terminated"});
                },
                {lines::ready, lines::partial("hello"), lines::final("hello")},
                0},
        RunCase{"error_before_stop_after_an_empty_result_fails",
                [](Scenario& s) { s.deliver(RecognitionResult{{""}, false}, RecognitionError{"gone"}); },
                {lines::ready, lines::recognitionFailed},
                1},
        RunCase{"error_with_transcript_ends_with_final",
                [](Scenario& s) {
                    // The error itself is not reported once there is a transcript; the run counts
                    // as a success with the words it has.
                    s.partial("hello");
                    s.recognitionError();
                },
                {lines::ready, lines::partial("hello"), lines::final("hello")},
                0},
        RunCase{"error_after_stop_with_empty_transcript_ends_with_empty_final",
                [](Scenario& s) {
                    // After a stop an error is an ordinary way to end, so silence gives an empty
                    // final and status 0. The same error before a stop, with nothing heard, is a
                    // failure with status 1.
                    s.stop();
                    s.recognitionError();
                },
                {lines::ready, lines::final("")},
                0},
        RunCase{"canonically_equal_transcripts_are_the_same",
                [](Scenario& s) {
                    // The two spellings differ in bytes, C3 A9 against 65 CC 81, but are
                    // canonically equivalent in Unicode, so the second is no change. The
                    // transcript keeps the spelling it had first, which is why the final shows C3
                    // A9 although the last result came decomposed.
                    s.partial("caf\xC3\xA9");   // precomposed e-acute
                    s.partial("cafe\xCC\x81");  // e and combining acute
                    s.finalResult("cafe\xCC\x81");
                },
                {lines::ready, lines::partial("caf\xC3\xA9"), lines::final("caf\xC3\xA9")},
                0},
        RunCase{"partial_after_stop_is_still_written",
                [](Scenario& s) {
                    // A stop ends the capture, not the recognition: audio already handed over can
                    // still bring words, and they are shown as they come.
                    s.partial("hello");
                    s.stop();
                    s.partial("hello world");
                    s.finalResult("hello world");
                },
                {lines::ready, lines::partial("hello"), lines::partial("hello world"), lines::final("hello world")},
                0},
        RunCase{"transcript_with_quotes_and_line_breaks_stays_one_line",
                [](Scenario& s) { s.finalResult("say \"hi\"\nback\\slash"); },
                {lines::ready, R"({"type":"final","text":"say \"hi\"\nback\\slash"})"},
                0}),
    caseName);

// Silence detection on the virtual clock: "silence" 2 s into the pause.
INSTANTIATE_TEST_SUITE_P(
    Silence, DictationRun,
    ::testing::Values(
        RunCase{"none_before_the_first_transcript",
                [](Scenario& s) {
                    // The pause runs from heard words, and an empty result has none, so ten
                    // seconds pass without a record.
                    s.partial("");
                    s.wait(10s);
                    s.finalResult("");
                },
                {lines::ready, lines::final("")},
                0},
        RunCase{"one_per_pause_however_long",
                [](Scenario& s) {
                    // The record comes at 2 s, and the 8 s after it add no other: one pause gives
                    // one "silence".
                    s.partial("hello");
                    s.wait(10s);
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::silence, lines::final("hello")},
                0},
        RunCase{"none_while_the_transcript_changes_every_1_5_s",
                [](Scenario& s) {
                    // The words take 6 s in all, but each change starts the pause anew, so it
                    // never grows older than 1.5 s.
                    for (const char* text : {"one", "one two", "one two three", "one two three four"}) {
                        s.partial(text);
                        s.wait(1500ms);
                    }
                    s.finalResult("one two three four");
                },
                {lines::ready, lines::partial("one"), lines::partial("one two"), lines::partial("one two three"),
                 lines::partial("one two three four"), lines::final("one two three four")},
                0},
        // The pause is timed on the monotonic clock: a wall clock stepped
        // during it neither withholds "silence" nor hastens it.
        RunCase{"a_wall_clock_stepped_back_an_hour_in_the_pause_does_not_withhold_silence",
                [](Scenario& s) {
                    s.partial("hello");
                    s.wait(1s);
                    // By the wall clock the words would now seem to lie almost an hour in the
                    // future, and a pause timed on it would not reach 2 s in this test.
                    s.queue.stepWallClock(-1h);
                    s.wait(1s);  // 2 s after the words
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::silence, lines::final("hello")},
                0},
        RunCase{"a_wall_clock_stepped_forward_an_hour_in_the_pause_does_not_hasten_silence",
                [](Scenario& s) {
                    s.partial("hello");
                    s.wait(500ms);
                    // By the wall clock the pause would jump to more than an hour at once and
                    // "silence" would follow although 1.5 s have passed.
                    s.queue.stepWallClock(1h);
                    s.wait(1s);  // 1.5 s after the words
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::final("hello")},
                0},
        RunCase{"a_new_transcript_after_silence_allows_another",
                [](Scenario& s) {
                    // The first record is due at 2 s. The new words at 3 s start a second pause,
                    // whose record is due at 5 s, before the run ends at 6 s.
                    s.partial("hello");
                    s.wait(3s);
                    s.partial("hello world");
                    s.wait(3s);
                    s.finalResult("hello world");
                },
                {lines::ready, lines::partial("hello"), lines::silence, lines::partial("hello world"), lines::silence,
                 lines::final("hello world")},
                0},
        RunCase{"a_repeated_transcript_does_not_restart_the_pause",
                [](Scenario& s) {
                    // An equal result is no sign of speech: recognizers repeat their last text
                    // while nobody speaks, and restarting on it would put the record off.
                    s.partial("hello");
                    s.wait(1500ms);
                    s.partial("hello");
                    s.wait(600ms);  // 2.1 s after the change: silence now, not at 3.5 s
                    s.finalResult("hello again");
                },
                {lines::ready, lines::partial("hello"), lines::silence, lines::final("hello again")},
                0},
        RunCase{"a_repeated_transcript_does_not_allow_another_silence",
                [](Scenario& s) {
                    // "silence" is written at 2 s. The repeat at 3 s must not open a new pause, or
                    // a second record would follow at 5 s.
                    s.partial("hello");
                    s.wait(3s);
                    s.partial("hello");
                    s.wait(3s);
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::silence, lines::final("hello")},
                0},
        RunCase{"a_revision_does_not_restart_the_pause",
                [](Scenario& s) {
                    // A revision is a second reading of speech already heard. Its text is new, so
                    // a partial is written, but nobody spoke at 1.5 s and the pause keeps its
                    // start.
                    s.partial("hello");
                    s.wait(1500ms);
                    s.revision("hollow");
                    s.wait(600ms);  // 2.1 s after the speech: silence now, not at 3.5 s
                    s.finalResult("hollow");
                },
                {lines::ready, lines::partial("hello"), lines::partial("hollow"), lines::silence,
                 lines::final("hollow")},
                0},
        RunCase{"new_punctuation_for_the_same_words_does_not_restart_the_pause",
                [](Scenario& s) {
                    // The line is rewritten because the text differs in case and punctuation. The
                    // words are the same, though, so the pause still runs from the first result.
                    s.partial("Hello world,");
                    s.wait(1500ms);
                    s.rewritten("hello world.");
                    s.wait(600ms);  // 2.1 s after the words: silence now, not at 3.5 s
                    s.finalResult("hello world.");
                },
                {lines::ready, lines::partial("Hello world,"), lines::partial("hello world."), lines::silence,
                 lines::final("hello world.")},
                0},
        RunCase{"a_changed_word_restarts_the_pause",
                [](Scenario& s) {
                    // The same timing as with a revision, but here an ordinary result changes a
                    // word, which counts as speech. The pause restarts at 1.5 s and the next
                    // record would be due at 3.5 s, after the end at 2.1 s.
                    s.partial("hello world");
                    s.wait(1500ms);
                    s.partial("hello word");
                    s.wait(600ms);  // 0.6 s after the change: no silence yet
                    s.finalResult("hello word");
                },
                {lines::ready, lines::partial("hello world"), lines::partial("hello word"),
                 lines::final("hello word")},
                0},
        RunCase{"a_revision_after_silence_allows_no_other",
                [](Scenario& s) {
                    // The record for this pause is already out at 2 s. The revision at 3 s updates
                    // the text but opens no new pause, so the 3 s after it stay quiet.
                    s.partial("hello");
                    s.wait(3s);
                    s.revision("hollow");
                    s.wait(3s);
                    s.finalResult("hollow");
                },
                {lines::ready, lines::partial("hello"), lines::silence, lines::partial("hollow"),
                 lines::final("hollow")},
                0},
        RunCase{"a_revision_bringing_the_first_words_starts_the_pause",
                [](Scenario& s) {
                    // With no words so far there is no earlier start to keep, so the revision sets
                    // it at 3 s. Counting from the start of the run would give a record at once.
                    s.wait(3s);
                    s.revision("hello");
                    s.wait(1500ms);  // the pause is 1.5 s old, not 4.5 s
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::final("hello")},
                0},
        RunCase{"repeated_results_are_no_news_however_often_they_come",
                [](Scenario& s) {
                    // Eight waits of 250 ms make exactly 2 s. If each repeat restarted the pause,
                    // it would never be older than 250 ms and no record would come.
                    s.partial("hello");
                    for (int i = 0; i < 8; ++i) {
                        s.wait(250ms);
                        s.partial("hello");
                    }
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::silence, lines::final("hello")},
                0},
        RunCase{"none_before_2_s",
                [](Scenario& s) {
                    // One millisecond short of the threshold. Together with the next case this
                    // fixes the limit at 2 s, with 2 s itself included.
                    s.partial("hello");
                    s.wait(1999ms);
                    s.finalResult("early");
                },
                {lines::ready, lines::partial("hello"), lines::final("early")},
                0},
        RunCase{"written_at_2_s",
                [](Scenario& s) {
                    s.partial("hello");
                    s.wait(2000ms);
                    s.finalResult("late");
                },
                {lines::ready, lines::partial("hello"), lines::silence, lines::final("late")},
                0},
        // Words come whenever a decode ends, not on any beat of the clock.
        RunCase{"words_at_an_odd_moment_are_followed_2_s_later",
                [](Scenario& s) {
                    // The record is due at 2130 ms, counted from the words. A check on a fixed
                    // beat from the start of the run could miss that moment and come late.
                    s.wait(130ms);
                    s.partial("hello");
                    s.wait(2000ms);
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::silence, lines::final("hello")},
                0},
        RunCase{"words_at_an_odd_moment_are_not_followed_sooner",
                [](Scenario& s) {
                    // Ends at 2129 ms, a millisecond before the record is due: the 130 ms before
                    // the words do not count towards the pause.
                    s.wait(130ms);
                    s.partial("hello");
                    s.wait(1999ms);
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::final("hello")},
                0},
        RunCase{"a_revision_placing_the_speech_over_2_s_ago_is_followed_at_once",
                [](Scenario& s) {
                    // The revision comes at 0.5 s and places the end of speech 2.5 s earlier, at
                    // -2 s. The 2 s are thus already over, and the record is due at once and not
                    // at some later deadline.
                    s.partial("hello");
                    s.wait(500ms);
                    s.revisionHeardBefore("Hello.", 2.5);
                    // The smallest step lets the overdue record be written before the final result
                    // ends the run.
                    s.wait(1ms);
                    s.finalResult("Hello.");
                },
                {lines::ready, lines::partial("hello"), lines::partial("Hello."), lines::silence,
                 lines::final("Hello.")},
                0},
        RunCase{"new_words_heard_before_they_came_start_the_pause_when_heard",
                [](Scenario& s) {
                    // The start is when the words were spoken, not when their result arrived: -0.5
                    // s here, which makes the record due at 1.5 s, just as the wait ends.
                    s.partialHeardBefore("hello", 0.5);
                    s.wait(1500ms);  // 2 s after the speech
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::silence, lines::final("hello")},
                0},
        RunCase{"a_revision_that_knows_the_speech_ended_sooner_starts_the_pause_there",
                [](Scenario& s) {
                    // The revision moves the start back from 0 to -0.5 s, so the record is due at
                    // 1.5 s and is out when the run ends at 1.75 s. Counted from the partial, it
                    // would be due at 2 s and be missing.
                    s.partial("hello");
                    s.wait(500ms);
                    s.revisionHeardBefore("Hello.", 1.0);  // ended 0.5 s before the partial came
                    s.wait(1250ms);  // 2.25 s after the speech, 1.75 s after the partial
                    s.finalResult("Hello.");
                },
                {lines::ready, lines::partial("hello"), lines::partial("Hello."), lines::silence,
                 lines::final("Hello.")},
                0},
        RunCase{"a_revision_that_knows_the_speech_ended_later_starts_the_pause_there",
                [](Scenario& s) {
                    // The start can move forward too: the speech ended at 0.5 s, which puts the
                    // record at 2.5 s. The run ends at 2.4 s, so none is written, while a pause
                    // counted from the partial would have given one at 2 s.
                    s.partial("hello");
                    s.wait(1000ms);
                    s.revisionHeardBefore("Hello world.", 0.5);  // its last word came after the partial
                    s.wait(1400ms);  // 2.4 s after the partial, 1.9 s after the speech
                    s.finalResult("Hello world.");
                },
                {lines::ready, lines::partial("hello"), lines::partial("Hello world."), lines::final("Hello world.")},
                0},
        RunCase{"a_revision_of_the_same_words_still_places_the_pause_where_the_speech_ended",
                [](Scenario& s) {
                    // The equal text writes no partial, but the result cannot simply be dropped:
                    // its time still moves the start to 0.5 s and the record to 2.5 s, beyond the
                    // end at 2.4 s.
                    s.partial("Hello.");
                    s.wait(1000ms);
                    s.revisionHeardBefore("Hello.", 0.5);  // the voice went on after the partial
                    s.wait(1400ms);  // 2.4 s after the partial, 1.9 s after the speech
                    s.finalResult("Hello.");
                },
                {lines::ready, lines::partial("Hello."), lines::final("Hello.")},
                0},
        RunCase{"none_after_a_stop",
                [](Scenario& s) {
                    // The pause would reach 2 s one second after the stop, but the speaker has
                    // finished and the record would tell nothing. The wait of 4.5 s stays below
                    // the 5 s at which the run would be forced to end.
                    s.partial("hello");
                    s.wait(1s);
                    s.stop();
                    s.wait(4500ms);
                    s.finalResult("hello");
                },
                {lines::ready, lines::partial("hello"), lines::final("hello")},
                0}),
    caseName);

// Stopping and finishing.
INSTANTIATE_TEST_SUITE_P(
    Stop, DictationRun,
    ::testing::Values(
        RunCase{"while_listening_then_final_result",
                [](Scenario& s) {
                    // The stop writes nothing by itself; the run stays alive for the recognizer's
                    // last word, which replaces the shorter partial.
                    s.partial("hello");
                    s.stop();
                    s.finalResult("hello world");
                },
                {lines::ready, lines::partial("hello"), lines::final("hello world")},
                0},
        RunCase{"while_listening_then_recognition_error",
                [](Scenario& s) {
                    // With words in hand the error after the stop ends the run just like a final
                    // result would, using the last partial's text.
                    s.partial("hello");
                    s.stop();
                    s.recognitionError();
                },
                {lines::ready, lines::partial("hello"), lines::final("hello")},
                0},
        RunCase{"while_listening_then_nothing_forces_the_finish_at_5_s",
                [](Scenario& s) {
                    // A recognizer that never sends a final result must not keep the run alive for
                    // good. The forced finish uses the latest transcript, including the words that
                    // arrived after the stop.
                    s.partial("hello");
                    s.stop();
                    s.partial("hello world");
                    s.wait(5s);
                },
                {lines::ready, lines::partial("hello"), lines::partial("hello world"), lines::final("hello world")},
                0},
        RunCase{"second_stop_has_no_effect",
                [](Scenario& s) {
                    // The run ends within the second wait, 5 s after the first stop. If the second
                    // stop restarted the countdown, the end would come at 8 s and the script would
                    // run out with no final written.
                    s.stop();
                    s.wait(3s);
                    s.stop();
                    s.wait(2500ms);  // one forced finish, 5 s after the first stop
                },
                {lines::ready, lines::final("")},
                0},
        RunCase{"while_the_speech_answer_is_pending_ends_at_once",
                [](Scenario& s) { s.stop(); },
                {lines::final("")},
                0,
                FakeScript{.speechAnswer = std::nullopt}},
        RunCase{"while_the_microphone_answer_is_pending_ends_at_once",
                [](Scenario& s) { s.stop(); },
                {lines::final("")},
                0,
                FakeScript{.microphoneStatus = MicrophoneAuthorizationStatus::notDetermined,
                           .microphoneAnswer = std::nullopt}},
        RunCase{"while_the_audio_system_is_asked_for_the_microphone_ends_at_once",
                [](Scenario& s) { s.stop(); },
                {lines::final("")},
                0,
                FakeScript{.openAnswers = false}},
        RunCase{"while_capture_is_starting_ends_at_once",
                [](Scenario& s) { s.stop(); },
                {lines::final("")},
                0,
                FakeScript{.startAnswers = false}}),
    caseName);

// Permission checks and listening failures: one error line, no "ready".
INSTANTIATE_TEST_SUITE_P(
    Begin, DictationRun,
    ::testing::Values(
        RunCase{"no_recognizer", [](Scenario&) {}, {lines::onDeviceUnavailableEnUs}, 1,
                FakeScript{.hasRecognizer = false}},
        RunCase{"recognizer_not_on_device", [](Scenario&) {}, {lines::onDeviceUnavailableEnUs}, 1,
                FakeScript{.supportsOnDevice = false}},
        RunCase{"speech_not_determined", [](Scenario&) {}, {lines::speechDenied}, 1,
                FakeScript{.speechAnswer = SpeechAuthorizationStatus::notDetermined}},
        RunCase{"speech_denied", [](Scenario&) {}, {lines::speechDenied}, 1,
                FakeScript{.speechAnswer = SpeechAuthorizationStatus::denied}},
        RunCase{"speech_restricted", [](Scenario&) {}, {lines::speechDenied}, 1,
                FakeScript{.speechAnswer = SpeechAuthorizationStatus::restricted}},
        RunCase{"speech_unknown_status", [](Scenario&) {}, {lines::speechDenied}, 1,
                FakeScript{.speechAnswer = static_cast<SpeechAuthorizationStatus>(7)}},
        RunCase{"microphone_restricted", [](Scenario&) {}, {lines::microphoneDenied}, 1,
                FakeScript{.microphoneStatus = MicrophoneAuthorizationStatus::restricted}},
        RunCase{"microphone_denied", [](Scenario&) {}, {lines::microphoneDenied}, 1,
                FakeScript{.microphoneStatus = MicrophoneAuthorizationStatus::denied}},
        RunCase{"microphone_unknown_status", [](Scenario&) {}, {lines::microphoneDenied}, 1,
                FakeScript{.microphoneStatus = static_cast<MicrophoneAuthorizationStatus>(9)}},
        RunCase{"microphone_asked_and_refused", [](Scenario&) {}, {lines::microphoneDenied}, 1,
                FakeScript{.microphoneStatus = MicrophoneAuthorizationStatus::notDetermined,
                           .microphoneAnswer = false}},
        RunCase{"microphone_asked_and_granted", [](Scenario& s) { s.finalResult("hi"); },
                {lines::ready, lines::final("hi")}, 0,
                FakeScript{.microphoneStatus = MicrophoneAuthorizationStatus::notDetermined,
                           .microphoneAnswer = true}},
        RunCase{"recognizer_unavailable", [](Scenario&) {}, {lines::recognizerUnavailable}, 1,
                FakeScript{.available = false}},
        RunCase{"no_source", [](Scenario&) {}, {lines::noMicrophone}, 1, FakeScript{.inputFormat = std::nullopt}},
        RunCase{"input_without_sample_rate", [](Scenario&) {}, {lines::noMicrophone}, 1,
                FakeScript{.inputFormat = AudioFormat{0, 2}}},
        RunCase{"input_with_nan_sample_rate", [](Scenario&) {}, {lines::noMicrophone}, 1,
                FakeScript{.inputFormat = AudioFormat{std::numeric_limits<double>::quiet_NaN(), 2}}},
        RunCase{"input_without_channels", [](Scenario&) {}, {lines::noMicrophone}, 1,
                FakeScript{.inputFormat = AudioFormat{48000, 0}}},
        RunCase{"audio_system_does_not_answer", [](Scenario&) {},
                {lines::error("audio_failed",
                              "The microphone could not be opened: the audio server did not answer in time")},
                1, FakeScript{.openError = "the audio server did not answer in time"}},
        // The audio connection failed for want of address space: an
        // exhausted limit, as when the model cannot load.
        RunCase{"address_space_exhausted_while_connecting", [](Scenario&) {},
                {lines::recognitionFailed}, 1, FakeScript{.openError = addressSpaceExhausted}},
        RunCase{"engine_does_not_start", [](Scenario&) {},
                {lines::error("audio_failed", "The microphone could not be opened: Device or resource busy")}, 1,
                FakeScript{.startError = "Device or resource busy"}}),
    caseName);

// The order of platform calls, where the order is the behaviour.
using Calls = std::vector<std::string>;

// Runs a scenario as run does, but keeps the list of platform calls and drops the output, for
// tests in which the order of the calls is what matters.
Calls callsOf(const FakeScript& platform, const std::function<void(Scenario&)>& script) {
    return runInChild([&] {
               Scenario scenario(platform);
               scenario.begin();
               script(scenario);
           })
        .calls;
}

// The calls of an undisturbed start, in order. The recognizer comes before any permission, so a
// user is not asked for something that cannot work, and the task comes last, once capture has
// started. The tests below compare with this list whole or cut short, so a new call in the start
// changes the offsets they use.
const Calls listening = {
    "speech.recognizer(en_US)",
    "permissions.requestSpeechAuthorization",
    "permissions.microphoneStatus",
    "recognizer.isAvailable",
    "microphone.open",
    "microphone.start",
    "recognitionTask partial=1 capitalises=1",
};

// Takes the first list by value, so the shared constant stays as it is and the copy is extended.
Calls plus(Calls calls, const Calls& more) {
    calls.insert(calls.end(), more.begin(), more.end());
    return calls;
}

TEST(DictationCalls, StopEndsCaptureThenAudioAndCleanupReleasesTheRest) {
    const Calls calls = callsOf({}, [](Scenario& s) {
        s.stop();
        // The test's own note goes into the same list as the platform's calls, which makes its
        // place among them visible. If the stop had not ended the request's audio, the note would
        // be missing and the comparison would fail.
        if (s.speech.request->audioEnded()) noteCall("request.audioEnded");
        // Must leave no trace: a second microphone.stop in the list would fail the test.
        s.stop();
        s.finalResult("done");
    });
    // The stop has already ended the capture, so the cleanup after the final result has just the
    // task left to cancel.
    EXPECT_EQ(calls, plus(listening, {"microphone.stop", "request.audioEnded", "task.cancel"}));
}

// The stop comes at 1 s, so the forced finish is due at 6 s. At 5.999 s the child still makes its
// note; the last millisecond ends the process inside the wait, and the second note is never made.
TEST(DictationCalls, ForcedFinishComesFiveSecondsAfterTheStop) {
    const Calls calls = callsOf({}, [](Scenario& s) {
        s.wait(1s);
        s.stop();
        s.wait(4999ms);
        noteCall("alive after 4.999 s");
        s.wait(1ms);
        noteCall("alive after 5 s");
    });
    // The last three entries are enough: they show the stop, the run still alive just before the
    // limit, and the cleanup in place of the second note.
    EXPECT_EQ(Calls(calls.end() - 3, calls.end()), (Calls{"microphone.stop", "alive after 4.999 s", "task.cancel"}));
}

TEST(DictationCalls, CleanupAfterAFinalResultStopsTheRunningEngine) {
    // Without a stop the microphone is still running when the final result arrives, so here the
    // cleanup stops it as well, before it cancels the task.
    const Calls calls = callsOf({}, [](Scenario& s) { s.finalResult("done"); });
    EXPECT_EQ(calls, plus(listening, {"microphone.stop", "task.cancel"}));
}

TEST(DictationCalls, FailureBeforeListeningReleasesNothing) {
    // The run fails at the third call, before a microphone is opened or a task exists. Cleanup
    // must cope with that and release only what was acquired.
    const Calls calls = callsOf({.microphoneStatus = MicrophoneAuthorizationStatus::denied}, [](Scenario&) {});
    EXPECT_EQ(calls, (Calls{"speech.recognizer(en_US)", "permissions.requestSpeechAuthorization",
                            "permissions.microphoneStatus"}));
}

TEST(DictationCalls, EngineThatDoesNotStartGetsNoTaskAndIsNotStopped) {
    // The start is attempted and fails, so the list ends with it. Dropping the last entry of the
    // full start leaves out the task, and an exact comparison also rules out a microphone.stop for
    // an engine that never ran.
    const Calls calls = callsOf({.startError = "busy"}, [](Scenario&) {});
    EXPECT_EQ(calls, (Calls{listening.begin(), listening.end() - 1}));
}

TEST(DictationCalls, StopWhileCaptureStartsStartsNoTaskAndReleasesNothing) {
    // The start has been asked for but its answer is still open. The stop ends the run without
    // waiting for it, so neither a task nor a microphone.stop follows.
    const Calls calls = callsOf({.startAnswers = false}, [](Scenario& s) { s.stop(); });
    EXPECT_EQ(calls, (Calls{listening.begin(), listening.end() - 1}));
}

TEST(DictationCalls, NoSourceStartsNoCapture) {
    // The first five entries reach up to and including microphone.open: the missing source shows
    // up in its answer, and the start is not tried.
    const Calls calls = callsOf({.inputFormat = std::nullopt}, [](Scenario&) {});
    EXPECT_EQ(calls, (Calls{listening.begin(), listening.begin() + 5}));
}

// Speech captured right before the stop reaches the recognizer, then the end
// of the audio: the last fragment is not lost to the stop.
TEST(DictationCalls, AStopRightAfterSpeechDeliversTheLastFragment) {
    // The input is 16 kHz mono and three samples are spoken, so a count of three at the other end
    // means that nothing was lost on the way.
    const Calls calls = callsOf({.inputFormat = AudioFormat{16000, 1}}, [](Scenario& s) {
        s.speak({0.1f, 0.2f, 0.3f});
        s.stop();
        RecognitionRequest::Audio audio;
        // A single take has to bring both the samples and the end mark. If the stop closed the
        // request before passing on what was captured, the count would be smaller or the note
        // would be missing.
        if (s.speech.request->take(audio)) {
            noteCall("took " + std::to_string(audio.samples.size()) + (audio.ended ? ", ended" : ""));
        }
    });
    EXPECT_EQ(Calls(calls.end() - 2, calls.end()), (Calls{"microphone.stop", "took 3, ended"}));
}

TEST(DictationCalls, NoRecognizerAsksForNoPermission) {
    // The lookup is the sole call: without a recognizer the run fails before it asks for speech or
    // microphone access.
    const Calls calls = callsOf({.hasRecognizer = false}, [](Scenario&) {});
    EXPECT_EQ(calls, (Calls{"speech.recognizer(en_US)"}));
}

// The run's timings are settings: silence and the forced finish follow them.
struct TimingsCase : NamedCase {
    std::chrono::milliseconds pause;  // after the words, before the stop
    // Compared with the forced finish, which counts from the stop and not from the words.
    std::chrono::milliseconds afterStop;
    Lines expected;
    int exitStatus;
};

class DictationRunTimings : public ::testing::TestWithParam<TimingsCase> {};

TEST_P(DictationRunTimings, FollowTheSettings) {
    // Both values differ from the 2 s and 5 s seen in the other tests, so a duration fixed in the
    // code would show up here.
    const DictationTimings quick{.silenceThreshold = 500ms, .forcedFinish = 1s};
    const TimingsCase& c = GetParam();
    const ChildOutcome outcome = runInChild([&] {
        // The same setup as the tables use, except that the timings are passed in; they have to be
        // given before the run begins.
        Scenario s(FakeScript{}, "en_US", quick);
        s.begin();
        s.partial("hello");
        s.wait(c.pause);
        s.stop();
        s.wait(c.afterStop);
    });
    EXPECT_EQ(outcome.lines, c.expected);
    EXPECT_EQ(outcome.exitStatus, c.exitStatus);
}

// Each pair lies on one side of the limits of 500 ms and 1 s. At 499 ms and 999 ms neither has
// been reached, so the script runs out with the dictation still waiting, which the child reports
// as stillRunningStatus. At exactly 500 ms and 1 s both take effect, so the limits themselves
// count.
INSTANTIATE_TEST_SUITE_P(
    Quick, DictationRunTimings,
    ::testing::Values(TimingsCase{"BeforeEither", 499ms, 999ms, {lines::ready, lines::partial("hello")},
                                  stillRunningStatus},
                      TimingsCase{"AfterBoth", 500ms, 1s,
                                  {lines::ready, lines::partial("hello"), lines::silence, lines::final("hello")}, 0}),
    caseName);

TEST(DictationRunLocale, UnavailableMessageNamesTheLocale) {
    const ChildOutcome outcome = runInChild([] {
        // A locale other than the usual en_US shows that the message takes the name from the run
        // and not from a fixed text.
        Scenario scenario(FakeScript{.hasRecognizer = false}, "fr_FR");
        scenario.begin();
    });
    EXPECT_EQ(outcome.lines,
              Lines{lines::error("on_device_unavailable", "On-device speech recognition is not available for fr_FR.")});
    EXPECT_EQ(outcome.exitStatus, 1);
}

TEST(DictationRunStart, StopBeforeBeginEndsWithEmptyFinalAndNoReady) {
    const ChildOutcome outcome = runInChild([] {
        Scenario scenario;
        // The stop arrives before there is anything to stop and must be remembered: begin then
        // ends the run with an empty final.
        scenario.stop();
        scenario.begin();
    });
    EXPECT_EQ(outcome.lines, Lines{lines::final("")});
    EXPECT_EQ(outcome.exitStatus, 0);
    // No platform call at all, not even the lookup of the recognizer, so an early stop cannot lead
    // to a permission question.
    EXPECT_EQ(outcome.calls, Calls{});
}

TEST(DictationRunStart, ConstructionWritesNothing) {
    // begin is never called, so the dictation does not end the process, and the child reports a
    // run that is still going.
    const ChildOutcome outcome = runInChild([] { Scenario scenario; });
    EXPECT_EQ(outcome.lines, Lines{});
    EXPECT_EQ(outcome.exitStatus, stillRunningStatus);
}

TEST(DictationRunStart, SpeechAnswerIsActedOnInALaterTurn) {
    // The fake answers at once, inside begin(); the answer must still wait for
    // the queue, so nothing past the request has happened when begin returns.
    const ChildOutcome outcome = runInChild([] {
        Scenario scenario;
        // Called from inside the queue, as a block of its own, so that the turn in which begin
        // runs has a clear end. The block holds its own copy of the dictation handle.
        scenario.queue.async([d = scenario.dictation] { d->begin(); });
        // Queued before begin has run, so it stands ahead of whatever begin adds to the queue. Its
        // note therefore marks the end of begin's turn.
        scenario.queue.async([] { noteCall("next turn"); });
        scenario.queue.run();
    });
    // The note stands between the request for speech access and the microphone check. If the
    // answer were handled inside begin, the microphone check and perhaps more would come before
    // the note.
    EXPECT_EQ(outcome.calls, (Calls{"speech.recognizer(en_US)", "permissions.requestSpeechAuthorization", "next turn",
                                    "permissions.microphoneStatus", "recognizer.isAvailable", "microphone.open",
                                    "microphone.start", "recognitionTask partial=1 capitalises=1"}));
}

}  // namespace
}  // namespace velmora::testing
