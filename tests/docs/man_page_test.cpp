// The man page as man(1) shows it, and the error messages that it and the
// README quote from the tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#include "events/records.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

const std::string manPage = std::string(VELMORA_SOURCE_DIR) + "/docs/velmora-speech.1";

// Gives back what the shell command writes to standard output, and an empty string if the pipe
// cannot be opened. The exit status is dropped, so callers judge by the text alone.
std::string outputOf(const std::string& command) {
    std::string text;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return text;
    char chunk[4096];
    for (std::size_t count; (count = std::fread(chunk, 1, sizeof chunk, pipe)) > 0;) text.append(chunk, count);
    ::pclose(pipe);
    return text;
}

// man(1) on an 80-column terminal; `streams` picks what to keep.
std::string man(const std::string& streams) {
    // The locale and width are fixed so that the text does not follow the caller's settings.
    // `streams` comes last, for the shell to apply as redirections.
    return outputOf("LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l '" + manPage + "' " + streams);
}

TEST(ManPage, RendersWithoutWarnings) {
    // Shows that the page was really rendered: the empty text expected next would also come from a
    // command that never ran.
    EXPECT_NE(man("2>/dev/null").find("velmora-speech --probe [--locale id]"), std::string::npos);
    // The order counts: standard error is first pointed at the pipe, then standard output is
    // discarded. Reversed, both would be lost.
    EXPECT_EQ(man("2>&1 >/dev/null"), "");
}

std::string readme() {
    std::ifstream file(std::string(VELMORA_SOURCE_DIR) + "/README.md");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// Runs of white space as one space: a message may wrap where the page does.
std::string joinedLines(const std::string& text) {
    std::string joined;
    std::istringstream words(text);
    for (std::string word; words >> word;) joined += (joined.empty() ? "" : " ") + word;
    return joined;
}

struct Document : NamedCase {
    // A function, so that man runs inside the test and not while the parameters are listed.
    std::function<std::string()> text;
};

class ErrorMessages : public ::testing::TestWithParam<Document> {};

TEST_P(ErrorMessages, AreQuotedWordForWord) {
    // Only the document is joined; a message is looked for as it stands, so it must hold single
    // spaces.
    const std::string text = joinedLines(GetParam().text());
    for (const std::string& message : {
             messages::onDeviceUnavailableFor("<locale>"),
             std::string(messages::recognizerUnavailable),
             std::string(messages::speechRecognitionOff),
             std::string(messages::microphoneOff),
             std::string(messages::noMicrophoneInput),
             messages::microphoneNotOpened("<the audio system's own text>"),
             messages::microphoneNotOpened("the audio server did not answer in time"),
             std::string(messages::recognitionStopped),
         }) {
        EXPECT_NE(text.find(message), std::string::npos) << message;
    }
    for (const char* code : {codes::onDeviceUnavailable, codes::permissionDenied, codes::audioFailed,
                             codes::recognitionFailed}) {
        EXPECT_NE(text.find(code), std::string::npos) << code;
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, ErrorMessages,
                         ::testing::Values(Document{"man_page", [] { return man("2>/dev/null"); }},
                                           Document{"readme", readme}),
                         caseName);

}  // namespace
}  // namespace velmora::testing
