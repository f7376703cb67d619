/*
 * Checks how a typed "stop" is recognised, first on one whole line with isStopLine, then on a
 * stream of reads with StopLineScanner. The scanner keeps an unfinished line from one feed to the
 * next, so all chunks of a case go to the same scanner in order. feed answers true for the read
 * that completes a stop line, and the test compares the index of that read.
 */
#include "app/stop_line_scanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

struct StopLineCase : NamedCase {
    std::string line;
    bool stops;
};

class StopLine : public ::testing::TestWithParam<StopLineCase> {};

TEST_P(StopLine, IsTheWordStopAloneAfterTrimming) { EXPECT_EQ(isStopLine(GetParam().line), GetParam().stops); }

// Trimming covers the carriage return of a CRLF line and the no-break space, C2 A0 in UTF-8,
// besides blanks and tabs. What remains must match exactly, case included.
INSTANTIATE_TEST_SUITE_P(Lines, StopLine,
                         ::testing::Values(StopLineCase{"plain", "stop", true},
                                           StopLineCase{"spaces_and_tabs", " \tstop\t ", true},
                                           StopLineCase{"carriage_return", "stop\r", true},
                                           StopLineCase{"no_break_space", "\xC2\xA0stop", true},
                                           StopLineCase{"capitalised", "Stop", false},
                                           StopLineCase{"upper_case", "STOP", false},
                                           StopLineCase{"more_words", "stop now", false},
                                           StopLineCase{"empty", "", false},
                                           StopLineCase{"other_word", "pause", false}),
                         caseName);

struct ScannerCase : NamedCase {
    std::vector<std::string> chunks;  // as successive reads deliver them
    int stopsAtChunk;                 // -1: never
};

class StopLineScanning : public ::testing::TestWithParam<ScannerCase> {};

TEST_P(StopLineScanning, SpotsTheStopLineWhereverTheReadsSplitIt) {
    StopLineScanner scanner;
    int stoppedAt = -1;
    // Feeding ends at the first true, so the index kept is that of the earliest read that stopped.
    for (std::size_t i = 0; i < GetParam().chunks.size() && stoppedAt < 0; ++i) {
        if (scanner.feed(GetParam().chunks[i])) stoppedAt = static_cast<int>(i);
    }
    EXPECT_EQ(stoppedAt, GetParam().stopsAtChunk);
}

// The limit is 1024 bytes before the newline: 1020 spaces and "stop" make 1024 and count, 1021
// spaces make 1025 and the line is dropped. Dropping lasts until that line's newline, so after
// 100,000 x's the next "stop" counts again. Text without a newline never stops, since the word
// might go on, as "stop" and "ping" do.
INSTANTIATE_TEST_SUITE_P(
    Reads, StopLineScanning,
    ::testing::Values(ScannerCase{"one_read", {"stop\n"}, 0},
                      ScannerCase{"split_across_reads", {"st", "op", "\r\n"}, 2},
                      ScannerCase{"after_other_lines", {"hello\n\nStop\nstop now\n", " stop \n"}, 1},
                      ScannerCase{"several_lines_in_one_read", {"x\nstop\ny\n"}, 0},
                      ScannerCase{"no_terminator_yet", {"stop"}, -1},
                      ScannerCase{"stop_inside_a_longer_line", {"stop", "ping\n"}, -1},
                      ScannerCase{"line_at_the_length_limit", {std::string(1020, ' ') + "stop\n"}, 0},
                      ScannerCase{"line_past_the_limit_is_dropped", {std::string(1021, ' '), "stop\n"}, -1},
                      ScannerCase{"after_a_dropped_line", {std::string(100000, 'x'), "\nstop\n"}, 1}),
    caseName);

}  // namespace
}  // namespace velmora::testing
