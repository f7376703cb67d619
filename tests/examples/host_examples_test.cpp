// The host examples (examples/) run as a user runs them at a terminal: they
// drive the real binary through a virtual microphone, and a stuck helper.
#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <tuple>

#include "tests/speech/support/recordings.h"
#include "tests/speech/support/word_error_rate.h"
#include "tests/support/named_case.h"
#include "tests/support/tool_process.h"
#include "tests/support/virtual_microphone.h"

namespace velmora::testing {
namespace {

using namespace std::chrono_literals;

// Fixed when the tests are built, so the scripts are found from whatever directory they run in.
const std::string sourceDirectory = VELMORA_SOURCE_DIR;
const std::string listening = "Listening. Press Enter or Ctrl-C to stop.";
const std::string partialMark = "... ";
const std::string youSaid = "You said: ";

struct Example : NamedCase {
    std::string interpreter;  // Debian's, as scripts/setup installs it
    std::string script;
};

const Example python{"python", "/usr/bin/python3", sourceDirectory + "/examples/python/dictate.py"};
const Example node{"node", "/usr/bin/node", sourceDirectory + "/examples/node/dictate.js"};

// Builds, for example, python3 dictate.py --tool PATH --locale ja_JP. The arguments are taken by
// value because the script and tool are put in front of them. The process returned is the example,
// so input and signals sent to it reach the host and not the tool.
std::unique_ptr<ToolProcess> startExample(const Example& example, const std::string& tool,
                                          std::vector<std::string> arguments,
                                          const std::vector<std::string>& environment = {}) {
    arguments.insert(arguments.begin(), {example.script, "--tool", tool});
    return std::make_unique<ToolProcess>(Program(example.interpreter, arguments), environment);
}

// Searching backwards from position 0 can match only at the very start, so the rest of the text is
// not scanned.
bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

enum class StopKey { enter, ctrlC };

class HostExampleDictation : public ::testing::TestWithParam<std::tuple<Example, StopKey>> {};

TEST_P(HostExampleDictation, ShowsPartialsAsTheyComeThenTheFinalTextAndExitsWithZero) {
    const auto& [example, key] = GetParam();
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    const Recording speech = librivoxRecording(880);
    auto host = startExample(example, toolPath(), {}, microphone.environment());
    // Speech played before this line could be lost, so the test waits for it.
    ASSERT_EQ(host->readLine(20s), listening);
    ASSERT_TRUE(microphone.play(speech.file));
    const auto partial = host->readLine(10s);
    // The partial is tested for presence before it is read, and a timeout is printed as (nothing).
    ASSERT_TRUE(partial && startsWith(*partial, partialMark)) << partial.value_or("(nothing)");

    if (key == StopKey::enter) host->write("\n");
    // Ctrl-C is given as the signal it causes, sent to the example's own process.
    if (key == StopKey::ctrlC) host->signal(SIGINT);
    const auto lines = host->readRemainingLines(20s);
    EXPECT_EQ(host->wait(10s), 0);
    ASSERT_FALSE(lines.empty());
    // The last line is left out, since it must be the transcript. With three lines, indexes 0 and
    // 1 must be partials.
    for (std::size_t i = 0; i + 1 < lines.size(); ++i) EXPECT_TRUE(startsWith(lines[i], partialMark)) << lines[i];
    ASSERT_TRUE(startsWith(lines.back(), youSaid)) << lines.back();
    // The prefix is cut off first, so its own words cannot count towards the three.
    EXPECT_GE(wordsInCommon(lines.back().substr(youSaid.size()), speech.reference), 3u) << lines.back();
    EXPECT_EQ(host->standardError(), "");
}

// Two examples times two keys give four runs, with names such as python_enter.
INSTANTIATE_TEST_SUITE_P(Examples, HostExampleDictation,
                         ::testing::Combine(::testing::Values(python, node),
                                            ::testing::Values(StopKey::enter, StopKey::ctrlC)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) +
                                    (std::get<1>(info.param) == StopKey::enter ? "_enter" : "_ctrl_c");
                         });

class HostExample : public ::testing::TestWithParam<Example> {};

TEST_P(HostExample, ExplainsALocaleWithoutAModelAndExitsWithOne) {
    VirtualMicrophone microphone;
    ASSERT_TRUE(microphone.started());
    auto host = startExample(GetParam(), toolPath(), {"--locale", "ja_JP"}, microphone.environment());
    // Even the listening line must be missing, as the tool fails before it is ready. The
    // explanation goes to standard error alone.
    EXPECT_EQ(host->readRemainingLines(20s), std::vector<std::string>{});
    EXPECT_EQ(host->wait(10s), 1);
    const std::string said = host->standardError();
    // Only the start is fixed, so an example may print more after the message.
    EXPECT_TRUE(startsWith(said, "On-device speech recognition is not available for ja_JP.\n")) << said;
}

TEST_P(HostExample, KillsAHelperThatDoesNotStopAndExitsWithOne) {
    // A helper script stands in for the tool and no speech is played, so no virtual microphone is
    // needed.
    auto host = startExample(GetParam(), sourceDirectory + "/tests/examples/stuck_tool", {});
    ASSERT_EQ(host->readLine(20s), listening);
    host->write("\n");
    // The examples wait 7 s after the stop.
    EXPECT_EQ(host->readRemainingLines(30s), std::vector<std::string>{});
    EXPECT_EQ(host->wait(10s), 1);
    const std::string said = host->standardError();
    // Looks for a fragment only, so the two examples may word the rest differently.
    EXPECT_NE(said.find("did not stop"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Examples, HostExample, ::testing::Values(python, node), caseName);

}  // namespace
}  // namespace velmora::testing
