/*
 * Checks how a command line settles into a locale and a probe flag by calling settleOptions
 * directly, with no process started. The table puts a program name before each case's arguments
 * and passes en_US as the current locale, so an en_US result there means that no --locale value
 * was taken. A separate test leaves the program name out, to fix how the first element is treated.
 */
#include <gtest/gtest.h>

#include "app/options.h"

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

struct OptionsCase : NamedCase {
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

// The first --locale takes the next argument whatever it is, so "--locale --locale x" gives the
// locale "--locale". The search for --probe is separate: in "--locale --probe" one argument is
// both the value and the flag. Each of the bytes FF and FE becomes U+FFFD, written EF BF BD.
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
                      OptionsCase{"value_taken_unchanged", {"--locale", " any thing/../ "}, " any thing/../ ", false},
                      OptionsCase{"value_made_valid_utf8", {"--locale", "\xFF\xFE", "--probe"},
                                  "\xEF\xBF\xBD\xEF\xBF\xBD", true}),
    caseName);

// The option in element 0 counts like any other, so a caller may pass a list with or without a
// program name.
TEST(SettleOptions, ProgramNameIsSearchedToo) {
    EXPECT_TRUE(settleOptions({"--probe"}, Locale{"en_US"}).probe);
    EXPECT_EQ(settleOptions({"--locale", "fr_FR"}, Locale{"en_US"}).locale.identifier, "fr_FR");
}

}  // namespace
}  // namespace velmora::testing
