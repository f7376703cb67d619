/*
 * Checks how event records turn into lines on standard output and which of them are held back.
 * Records are emitted inside runInChild and the lines come back to the test for comparison.
 * Whether a terminal record was already written is state that lasts between emits, so each test
 * needs a child of its own to start fresh. The write boundary test puts a socket in place of the
 * child's output, and the last test calls the message functions directly.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <sys/socket.h>
#include <unistd.h>

#include "events/emit.h"
#include "events/records.h"
#include "tests/support/child_run.h"
#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {


// All records go through one child in the order given, so the rule of one terminal record applies
// across the list.
std::vector<std::string> emitted(const std::vector<EventRecord>& records) {
    return runInChild([&] {
               for (const auto& record : records) emit(record);
           })
        .lines;
}

struct CatalogueCase : NamedCase {
    EventRecord record;
    const char* line;
};

class RecordCatalogue : public ::testing::TestWithParam<CatalogueCase> {};

TEST_P(RecordCatalogue, IsOneCompactLine) {
    EXPECT_EQ(emitted({GetParam().record}), std::vector<std::string>{GetParam().line});
}

// In the escapes case the expected line is a raw string, so its \n is a backslash and a letter. A
// line break in the text must not split the record over two lines.
INSTANTIATE_TEST_SUITE_P(
    Records, RecordCatalogue,
    ::testing::Values(
        CatalogueCase{"probe", records::probe(true, false, "en_US"),
                      R"({"supported":true,"onDevice":false,"locale":"en_US","engine":"sfspeech"})"},
        CatalogueCase{"ready", records::ready(), R"({"type":"ready"})"},
        CatalogueCase{"partial", records::partial("hello"), R"({"type":"partial","text":"hello"})"},
        CatalogueCase{"silence", records::silence(), R"({"type":"silence"})"},
        CatalogueCase{"empty_final", records::final(""), R"({"type":"final","text":""})"},
        CatalogueCase{"error", records::error("audio_failed", "No microphone input is available."),
                      R"({"type":"error","code":"audio_failed","message":"No microphone input is available."})"},
        CatalogueCase{"escapes", records::final("a \"quote\", a \\ and\na break"),
                      R"({"type":"final","text":"a \"quote\", a \\ and\na break"})"}),
    caseName);

TEST(Emit, NonAsciiTextReadsBackUnchanged) {
    // The literal is split before the e because a hex escape takes in every hex digit that follows
    // it. The text has characters of two, three and four bytes.
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e, \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xA4";
    const auto lines = emitted({records::partial(text)});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(nlohmann::json::parse(lines[0]).at("text"), text);
}

TEST(Emit, RecordThatIsNotValidUtf8IsDroppedWhole) {
    // The byte FF occurs nowhere in valid UTF-8. The final after it shows that a dropped record
    // does not block later ones.
    const auto lines = emitted({records::partial("bad \xFF byte"), records::final("ok")});
    EXPECT_EQ(lines, std::vector<std::string>{R"({"type":"final","text":"ok"})"});
}

TEST(Emit, OnlyTheFirstTerminalRecordIsWritten) {
    const auto lines = emitted({records::final("first"), records::error("audio_failed", "late"), records::final("")});
    EXPECT_EQ(lines, std::vector<std::string>{R"({"type":"final","text":"first"})"});
}

TEST(Emit, NoTerminalRecordOnceOneIsClaimed) {
    // The ready is emitted only if the first claim succeeds and the second fails, so its line is
    // the proof of both. It also shows that a claim holds back terminal records only.
    const auto lines = runInChild([] {
                           // Once, and only once.
                           if (claimTerminalRecord() && !claimTerminalRecord()) emit(records::ready());
                           emit(records::final("after the claim"));
                       }).lines;
    EXPECT_EQ(lines, std::vector<std::string>{R"({"type":"ready"})"});
}

TEST(Emit, EachRecordIsOneWriteOfAWholeLine) {
    // A packet socket keeps write boundaries, so each read is what one write put in.
    int fds[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_SEQPACKET, 0, fds), 0);
    runInChild([&] {
        ::dup2(fds[1], STDOUT_FILENO);
        // From here the child writes to the socket, so the lines that runInChild returns are of no
        // use and are ignored.
        emit(records::partial(std::string(3000, 'x')));
        emit(records::ready());
    });
    ::close(fds[1]);
    char buffer[8192];
    const ssize_t first = ::read(fds[0], buffer, sizeof buffer);
    // The empty record has 28 characters, so with 3000 letters and the newline the read must give
    // 3029 bytes. Two records in one write would give more, a split record less.
    EXPECT_EQ(first, static_cast<ssize_t>(std::string(R"({"type":"partial","text":""})").size() + 3000 + 1));
    EXPECT_EQ(buffer[first - 1], '\n');
    const ssize_t second = ::read(fds[0], buffer, sizeof buffer);
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(second)), "{\"type\":\"ready\"}\n");
    ::close(fds[0]);
}

TEST(Messages, UnavailableMessageHasOneSpaceBeforeTheIdentifierAndEndsWithAFullStop) {
    EXPECT_EQ(messages::onDeviceUnavailableFor("fr_FR"), "On-device speech recognition is not available for fr_FR.");
    EXPECT_EQ(messages::microphoneNotOpened("Connection refused"),
              "The microphone could not be opened: Connection refused");
}

}  // namespace
}  // namespace velmora::testing
