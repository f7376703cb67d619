// Whole dictations through the real binary: recorded human speech played into
// a virtual microphone, the tool driven the way the host drives it.
#include <gtest/gtest.h>

#include <csignal>
#include <future>
#include <nlohmann/json.hpp>
#include <memory>
#include <tuple>

#include "tests/speech/support/recordings.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/support/named_case.h"
#include "tests/support/record_schema.h"
#include "tests/support/sanitizer_build.h"
#include "tests/support/tool_process.h"
#include "tests/support/virtual_microphone.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;

// A record without a type gives the empty string, which equals none of the kinds compared here, so
// a check on it fails instead of throwing.
std::string typeOf(const json& record) { return record.value("type", ""); }

// Holds the order that a whole run must keep, whatever its words. The assertion on emptiness ends
// only this helper, not the calling test.
void expectWellOrdered(const std::vector<json>& records) {
    ASSERT_FALSE(records.empty());
    bool partialSeen = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const std::string type = typeOf(records[i]);
        if (type == "ready") {
            EXPECT_EQ(i, 0u) << "ready comes first";
        }
        // This is never reset, so one partial anywhere earlier is enough for a later silence to be
        // allowed.
        if (type == "partial") partialSeen = true;
        if (type == "silence") {
            EXPECT_TRUE(partialSeen) << "no silence before the first partial";
            EXPECT_NE(typeOf(records[i - 1]), "silence") << "no silence right after silence";
        }
        // The comparison works both ways. With ready, partial and final, i + 1 equals 3 only at
        // the final, so a terminal record at index 1 fails, and so does a run whose last record is
        // a partial.
        const bool terminal = type == "final" || type == "error";
        EXPECT_EQ(terminal, i + 1 == records.size()) << "one terminal record, the last line";
    }
}

// A line that breaks the schema is reported but still parsed, so the later checks can add their
// findings. Text that is not JSON at all throws from json::parse, which ends the test as a
// failure.
std::vector<json> parse(const std::vector<std::string>& lines) {
    std::vector<json> records;
    for (const auto& line : lines) {
        EXPECT_TRUE(matchesRecordSchema(line));
        records.push_back(json::parse(line));
    }
    return records;
}

using Stack = VirtualMicrophone::Stack;

// The result becomes part of a test name, where GoogleTest takes only letters, digits and
// underscores.
std::string stackName(Stack stack) { return stack == Stack::pipeWire ? "pipewire" : "pulseaudio"; }

// Waits for "ready", then plays `speech` and reads up to the "silence" after it.
std::vector<std::string> speakUntilSilence(const VirtualMicrophone& microphone, ToolProcess& tool,
                                           const Recording& speech, bool intoSecondSource = false) {
    // The ready line is kept in the result, so callers can append what they read later and check
    // the run as one sequence. Without a ready nothing is played and the list comes back empty.
    std::vector<std::string> lines;
    const auto ready = tool.readLine(20s);
    EXPECT_EQ(ready, R"({"type":"ready"})");
    if (!ready) return lines;
    lines.push_back(*ready);
    // Audio played before the stream connects is lost, as with a real microphone.
    auto playing = std::async(std::launch::async, [&] {
        // Playing on another thread lets the loop below take lines while the speech is still going
        // on. The captured references stay valid, because a future from std::async waits for its
        // thread even when an exception leaves this function.
        return intoSecondSource ? microphone.playIntoSecondSource(speech.file) : microphone.play(speech.file);
    });
    // The 15 seconds apply to each line afresh, not to the whole dictation. Running out of lines
    // also ends the loop, so a missing silence shows up only in the caller's checks.
    while (auto line = tool.readLine(15s)) {
        lines.push_back(*line);
        if (typeOf(json::parse(*line)) == "silence") break;
    }
    // Waits for the playback to finish, so a caller sends its stop only after the whole recording
    // was played, even when silence was reported earlier.
    EXPECT_TRUE(playing.get());
    return lines;
}

// Whole dictations on each audio stack a desktop runs: PulseAudio, and
// PipeWire with its PulseAudio service.
class LiveDictation : public ::testing::TestWithParam<Stack> {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test starts the tool
    // against a microphone that did not come up.
    void SetUp() override {
        microphone = std::make_unique<VirtualMicrophone>(VirtualMicrophone::Kind::speech16kMono, GetParam(), true);
        ASSERT_TRUE(microphone->started());
    }

    // Needs the microphone from SetUp, whose variables lead the tool to the virtual audio server.
    // The caller's own variables are added after them.
    std::unique_ptr<ToolProcess> startTool(const std::vector<std::string>& environment = {}) {
        std::vector<std::string> full = microphone->environment();
        full.insert(full.end(), environment.begin(), environment.end());
        return std::make_unique<ToolProcess>(std::vector<std::string>{}, full);
    }

    // Made anew for each test. The fixture outlives the locals of the test body, so the microphone
    // is still there when a tool started by the test is destroyed.
    std::unique_ptr<VirtualMicrophone> microphone;
};

// Covers the full run in three steps: speech up to the silence, lines that must not stop it, then
// the real stop. All lines go into one list, so order and counts are checked over the whole run.
TEST_P(LiveDictation, SpeechGivesPartialsThenOneSilenceAndTheStopLineGivesTheTranscript) {
    const Recording speech = librivoxRecording(880);
    auto tool = startTool();
    auto lines = speakUntilSilence(*microphone, *tool, speech);
    // Lines that only look like the stop line do not stop the run; a
    // revision of words already heard may still come meanwhile.
    tool->write("Stop\n\nstop now\nSTOP\n");
    // One second without a line counts as proof that the run goes on. Had one of the four lines
    // stopped it, a final would arrive here and fail the type check.
    while (const auto line = tool->readLine(1s)) {
        EXPECT_EQ(typeOf(json::parse(*line)), "partial") << *line;
        lines.push_back(*line);
    }
    // Blanks before the word and a carriage return after it do not keep the line from counting as
    // a stop, unlike the change of case or the extra word above.
    tool->write(" \tstop\r\n");
    const auto rest = tool->readRemainingLines(10s);
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_EQ(tool->wait(10s), 0);

    const auto records = parse(lines);
    expectWellOrdered(records);
    int partials = 0, silences = 0;
    for (const auto& record : records) {
        // Each comparison adds 0 or 1.
        partials += typeOf(record) == "partial";
        silences += typeOf(record) == "silence";
    }
    // Under a sanitizer the model may still be loading when the speech ends:
    // then its words come at once.
    EXPECT_GE(partials, sanitizerBuild ? 1 : 2);
    // The one silence is the one that ended speakUntilSilence, so partials that revise the text
    // afterwards must not bring a second.
    EXPECT_EQ(silences, 1);
    const json& final = records.back();
    EXPECT_EQ(typeOf(final), "final");
    // Two members means type and text and nothing else.
    EXPECT_EQ(final.size(), 2u);
    // The neural engine hears this recording all but one word right, and
    // punctuates it: "He was not an ill-sposed young man."
    const auto text = final.value("text", "");
    // A limit of two leaves room for one error beyond the usual one.
    EXPECT_LE(wordErrors(speech.reference, text).errors, 2u) << final.dump();
    EXPECT_EQ(text.back(), '.') << final.dump();
    EXPECT_EQ(tool->standardError(), "");
}

// PULSE_SOURCE picks another microphone than the default one: the tool hears
// what is played into that one.
TEST_P(LiveDictation, PulseSourceChoosesTheMicrophone) {
    const Recording speech = librivoxRecording(880);
    auto tool = startTool({"PULSE_SOURCE=virtual_mic_2"});
    // The speech goes into the second source alone, so a tool listening to the default one would
    // have no words to report.
    auto lines = speakUntilSilence(*microphone, *tool, speech, true);
    tool->write("stop\n");
    const auto rest = tool->readRemainingLines(15s);
    lines.insert(lines.end(), rest.begin(), rest.end());
    const auto records = parse(lines);
    EXPECT_EQ(tool->wait(10s), 0);
    // Calling back() on an empty vector is undefined, so this has to stop the test first.
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(typeOf(records.back()), "final");
    // Four shared words are enough to show which microphone was heard. Accuracy is measured in the
    // first test.
    EXPECT_GE(wordsInCommon(records.back().value("text", ""), speech.reference), 4u) << records.back().dump();
    EXPECT_EQ(tool->standardError(), "");
}

// The microphone goes away while the speaker talks: the run ends with what was
// recognised so far.
TEST_P(LiveDictation, SourceRemovedMidRunEndsWithTheTranscriptSoFar) {
    const Recording speech = librivoxRecording(880);
    auto tool = startTool();
    auto lines = speakUntilSilence(*microphone, *tool, speech);
    // No stop is written in this test, so the loss of the source alone has to end the run. It must
    // do so with a final and status 0, whereas a source missing from the start gives an error and
    // status 1.
    microphone->removeSource();
    const auto rest = tool->readRemainingLines(15s);
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_EQ(tool->wait(10s), 0);
    const auto records = parse(lines);
    expectWellOrdered(records);
    EXPECT_EQ(typeOf(records.back()), "final");
    EXPECT_GE(wordsInCommon(records.back().value("text", ""), speech.reference), 4u) << records.back().dump();
    EXPECT_EQ(tool->standardError(), "");
}

TEST_P(LiveDictation, StopLineWaitingAtStartUpGivesOneEmptyFinalAndNoReady) {
    // The stop line is handed over at construction, so it does not depend on a write made after
    // the tool has started.
    auto tool = std::make_unique<ToolProcess>(std::vector<std::string>{}, microphone->environment(), "stop\n");
    // Comparing the whole list also rules out a ready, a partial or a second final.
    EXPECT_EQ(tool->readRemainingLines(10s), std::vector<std::string>{R"({"type":"final","text":""})"});
    EXPECT_EQ(tool->wait(10s), 0);
    EXPECT_EQ(tool->standardError(), "");
}

// Runs each of the four tests above once per stack, eight runs in all.
INSTANTIATE_TEST_SUITE_P(Stacks, LiveDictation, ::testing::Values(Stack::pulseAudio, Stack::pipeWire),
                         [](const auto& info) { return stackName(info.param); });

enum class Trigger { stopLine, endOfInput, terminate, interrupt };

std::string triggerName(Trigger trigger) {
    switch (trigger) {
        case Trigger::stopLine: return "stop_line";
        case Trigger::endOfInput: return "end_of_input";
        case Trigger::terminate: return "sigterm";
        case Trigger::interrupt: return "sigint";
    }
    // Reached only by a value outside the enumeration. The switch has no default, so compilers can
    // warn when a new trigger lacks a name.
    return "";
}

class LiveStopTrigger : public ::testing::TestWithParam<std::tuple<Stack, Trigger>> {};

// Whatever asks for the stop, the outcome must be the same: a final with the words heard, status 0
// and nothing on standard error.
TEST_P(LiveStopTrigger, EndsTheRunWithTheTranscriptAndStatusZero) {
    const auto [stack, trigger] = GetParam();
    VirtualMicrophone microphone(VirtualMicrophone::Kind::speech16kMono, stack);
    ASSERT_TRUE(microphone.started());
    const Recording speech = librivoxRecording(930);
    // Declared after the microphone and therefore destroyed before it, so the tool never outlives
    // its audio source.
    ToolProcess tool({}, microphone.environment());
    // Stop once the speaker has paused, with recognition under way.
    auto lines = speakUntilSilence(microphone, tool, speech);
    switch (trigger) {
        case Trigger::stopLine: tool.write("stop\n"); break;
        case Trigger::endOfInput: tool.closeInput(); break;
        // For this case the request that follows the switch is the same signal again.
        case Trigger::terminate: tool.signal(SIGTERM); break;
        case Trigger::interrupt: tool.signal(SIGINT); break;
    }
    // A second request of another kind has no further effect.
    tool.signal(SIGTERM);
    const auto rest = tool.readRemainingLines(10s);
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_EQ(tool.wait(10s), 0);

    const auto records = parse(lines);
    expectWellOrdered(records);
    EXPECT_EQ(typeOf(records.back()), "final");
    EXPECT_GE(wordsInCommon(records.back().value("text", ""), speech.reference), 3u) << records.back().dump();
    EXPECT_EQ(tool.standardError(), "");
}

// Two stacks times four triggers give eight runs, with names such as pipewire_sigterm.
INSTANTIATE_TEST_SUITE_P(Triggers, LiveStopTrigger,
                         ::testing::Combine(::testing::Values(Stack::pulseAudio, Stack::pipeWire),
                                            ::testing::Values(Trigger::stopLine, Trigger::endOfInput,
                                                              Trigger::terminate, Trigger::interrupt)),
                         [](const auto& info) {
                             return stackName(std::get<0>(info.param)) + "_" + triggerName(std::get<1>(info.param));
                         });

// A dictation in French, with the multilingual model: a telephone prompt
// from Debian's asterisk-core-sounds-fr-wav, then a stop.
TEST(LiveMultilingual, FrenchSpeechEndsInAFinalWithItsWords) {
    VirtualMicrophone microphone(VirtualMicrophone::Kind::speech16kMono, Stack::pulseAudio);
    ASSERT_TRUE(microphone.started());
    const Recording speech{"fr-conf-getpin", "/usr/share/asterisk/sounds/fr_CA_f_June/conf-getpin.wav",
                           "Veuillez composer le code d'accès de la conférence."};
    ToolProcess tool({"--locale", "fr_FR"}, microphone.environment());
    auto lines = speakUntilSilence(microphone, tool, speech);
    tool.write("stop\n");
    // Only this wait is stretched under a sanitizer, since the final comes after the recognition
    // is done. By the time of the wait for the exit the output has been read.
    const auto rest = tool.readRemainingLines(10s * sanitizerSlowdown);
    lines.insert(lines.end(), rest.begin(), rest.end());
    EXPECT_EQ(tool.wait(10s), 0);

    const auto records = parse(lines);
    expectWellOrdered(records);
    EXPECT_EQ(typeOf(records.back()), "final");
    // Whisper Base hears it so, or all but one word: "Veillez composer le
    // code d'accès de la conférence."
    EXPECT_LE(wordErrors(speech.reference, records.back().value("text", "")).errors, 2u) << records.back().dump();
    EXPECT_EQ(tool.standardError(), "");
}

// The other dictations use 16 kHz mono, so this one shows that a microphone with another sample
// type, rate and channel count still gives recognisable speech.
TEST(LiveFormats, FloatStereoMicrophoneAt48kHzIsRecognised) {
    VirtualMicrophone microphone(VirtualMicrophone::Kind::float48kStereo);
    ASSERT_TRUE(microphone.started());
    const Recording speech = librivoxRecording(880);
    ToolProcess tool({}, microphone.environment());
    // This line is consumed here and is not part of the list parsed below.
    ASSERT_EQ(tool.readLine(20s), R"({"type":"ready"})");
    ASSERT_TRUE(microphone.play(speech.file));
    auto lines = tool.linesUntilHeardUnderSanitizer();
    tool.write("stop\n");
    const auto rest = tool.readRemainingLines(15s);
    lines.insert(lines.end(), rest.begin(), rest.end());
    const auto records = parse(lines);
    EXPECT_EQ(tool.wait(10s), 0);
    ASSERT_FALSE(records.empty());
    EXPECT_EQ(typeOf(records.back()), "final");
    EXPECT_GE(wordsInCommon(records.back().value("text", ""), speech.reference), 4u) << records.back().dump();
    EXPECT_EQ(tool.standardError(), "");
}

// One way for a run to fail before it listens, with the single line it must write.
struct FailureCase : NamedCase {
    VirtualMicrophone::Kind microphone;
    // When false, the test adds a PULSE_SERVER entry naming a socket where no server listens,
    // although the virtual microphone itself is up.
    bool reachServer;
    std::vector<std::string> arguments;
    std::vector<std::string> environment;
    std::string line;
};

class LiveFailure : public ::testing::TestWithParam<std::tuple<Stack, FailureCase>> {};

TEST_P(LiveFailure, WritesOneErrorAndExitsWithOne) {
    const auto& [stack, failure] = GetParam();
    VirtualMicrophone microphone(failure.microphone, stack);
    ASSERT_TRUE(microphone.started());
    std::vector<std::string> environment = microphone.environment();
    if (!failure.reachServer) environment.push_back("PULSE_SERVER=unix:/tmp/velmora-no-server/native");
    environment.insert(environment.end(), failure.environment.begin(), failure.environment.end());
    ToolProcess tool(failure.arguments, environment);
    const auto lines = tool.readRemainingLines(20s);
    // Checked apart from the exact comparison, so a malformed record is told from one that merely
    // has other words.
    for (const auto& line : lines) EXPECT_TRUE(matchesRecordSchema(line));
    // One exact line means that no ready came before the error and no final after it.
    EXPECT_EQ(lines, std::vector<std::string>{failure.line});
    EXPECT_EQ(tool.wait(10s), 1);
    EXPECT_EQ(tool.standardError(), "");
}

// Four of the five cases share this line, so a host sees the same error whether the server, the
// source or the named source is missing.
const std::string noMicrophone = R"({"type":"error","code":"audio_failed","message":"No microphone input is available."})";

// Five cases on two stacks give ten runs. The locale case has a working microphone, so its error
// can come only from the language.
INSTANTIATE_TEST_SUITE_P(
    Runs, LiveFailure,
    ::testing::Combine(
        ::testing::Values(Stack::pulseAudio, Stack::pipeWire),
        ::testing::Values(
            FailureCase{"no_audio_server", VirtualMicrophone::Kind::speech16kMono, false, {}, {}, noMicrophone},
            FailureCase{"server_without_source", VirtualMicrophone::Kind::serverWithoutSource, true, {}, {},
                        noMicrophone},
            FailureCase{"default_source_only_monitors_a_sink", VirtualMicrophone::Kind::monitorOnly, true, {}, {},
                        noMicrophone},
            FailureCase{"pulse_source_that_does_not_exist", VirtualMicrophone::Kind::speech16kMono, true, {},
                        {"PULSE_SOURCE=no_such_microphone"}, noMicrophone},
            FailureCase{"locale_without_recognizer",
                        VirtualMicrophone::Kind::speech16kMono,
                        true,
                        {"--locale", "ja_JP"},
                        {},
                        R"({"type":"error","code":"on_device_unavailable","message":)"
                        R"("On-device speech recognition is not available for ja_JP."})"})),
    [](const auto& info) { return stackName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name; });

}  // namespace
}  // namespace velmora::testing
