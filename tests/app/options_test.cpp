#include <gtest/gtest.h>

#include "app/options.h"
#include "app/stop_triggers.h"

namespace velmora {
namespace {

struct OptionsCase {
    const char* name;
    std::vector<std::string> arguments;  // after the program name
    const char* locale;
    bool probe;
};

class SettleOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(SettleOptions, FindsLocaleAndMode) {
    std::vector<std::string> arguments{"velmora-speech"};
    arguments.insert(arguments.end(), GetParam().arguments.begin(), GetParam().arguments.end());
    const Options options = settleOptions(arguments, Locale{"en_US"});
    EXPECT_EQ(options.locale.identifier, GetParam().locale);
    EXPECT_EQ(options.probe, GetParam().probe);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLine, SettleOptions,
    ::testing::Values(OptionsCase{"nothing", {}, "en_US", false},
                      OptionsCase{"probe_alone", {"--probe"}, "en_US", true},
                      OptionsCase{"locale_then_probe", {"--locale", "fr_FR", "--probe"}, "fr_FR", true},
                      OptionsCase{"probe_then_locale", {"--probe", "--locale", "fr_FR"}, "fr_FR", true},
                      OptionsCase{"first_locale_wins", {"--locale", "de_DE", "--locale", "fr_FR"}, "de_DE", false},
                      OptionsCase{"locale_last_keeps_current", {"--locale"}, "en_US", false},
                      OptionsCase{"locale_takes_probe_as_value", {"--locale", "--probe"}, "--probe", true},
                      OptionsCase{"locale_takes_locale_as_value", {"--locale", "--locale", "x"}, "--locale", false},
                      OptionsCase{"equals_form_is_ignored", {"--locale=fr_FR", "--probe"}, "en_US", true},
                      OptionsCase{"other_case_is_ignored", {"--PROBE", "--Locale", "fr_FR"}, "en_US", false},
                      OptionsCase{"unknown_arguments_ignored", {"-v", "--help", "x"}, "en_US", false},
                      OptionsCase{"value_taken_unchanged", {"--locale", " any thing/../ "}, " any thing/../ ", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SettleOptions, ProgramNameIsSearchedToo) {
    EXPECT_TRUE(settleOptions({"--probe"}, Locale{"en_US"}).probe);
    EXPECT_EQ(settleOptions({"--locale", "fr_FR"}, Locale{"en_US"}).locale.identifier, "fr_FR");
}

struct StopLineCase {
    const char* name;
    std::string line;
    bool stops;
};

class StopLine : public ::testing::TestWithParam<StopLineCase> {};

TEST_P(StopLine, IsTheWordStopAloneAfterTrimming) { EXPECT_EQ(isStopLine(GetParam().line), GetParam().stops); }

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
                         [](const auto& info) { return std::string(info.param.name); });

struct ScannerCase {
    const char* name;
    std::vector<std::string> chunks;  // as successive reads deliver them
    int stopsAtChunk;                 // -1: never
};

class StopLineScanning : public ::testing::TestWithParam<ScannerCase> {};

TEST_P(StopLineScanning, SpotsTheStopLineWhereverTheReadsSplitIt) {
    StopLineScanner scanner;
    int stoppedAt = -1;
    for (std::size_t i = 0; i < GetParam().chunks.size() && stoppedAt < 0; ++i) {
        if (scanner.feed(GetParam().chunks[i])) stoppedAt = static_cast<int>(i);
    }
    EXPECT_EQ(stoppedAt, GetParam().stopsAtChunk);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, StopLineScanning,
    ::testing::Values(ScannerCase{"one_read", {"stop\n"}, 0},
                      ScannerCase{"split_across_reads", {"st", "op", "\r\n"}, 2},
                      ScannerCase{"after_other_lines", {"hello\n\nStop\nstop now\n", " stop \n"}, 1},
                      ScannerCase{"several_lines_in_one_read", {"x\nstop\ny\n"}, 0},
                      ScannerCase{"no_terminator_yet", {"stop"}, -1},
                      ScannerCase{"stop_inside_a_longer_line", {"stop", "ping\n"}, -1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace velmora
