/*
 * Checks how currentLocale derives an identifier from LC_ALL, LC_MESSAGES and LANG, in that order
 * of precedence. Codeset and modifier are cut off, and the C and POSIX locales, like an
 * environment with nothing set, give en_US.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/system/locale.h"

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

struct EnvironmentCase : NamedCase {
    // In the three variables nullptr means unset, while "" means set but empty; both must let the
    // next variable decide.
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* identifier;
};

class CurrentLocale : public ::testing::TestWithParam<EnvironmentCase> {
protected:
    static void set(const char* name, const char* value) {
        if (value) {
            ::setenv(name, value, 1);
        } else {
            ::unsetenv(name);
        }
    }
};

TEST_P(CurrentLocale, ComesFromThePosixEnvironment) {
    // All three variables are written for each case, so neither the caller's environment nor an
    // earlier case shows through.
    const auto& c = GetParam();
    set("LC_ALL", c.lcAll);
    set("LC_MESSAGES", c.lcMessages);
    set("LANG", c.lang);
    EXPECT_EQ(currentLocale().identifier, c.identifier);
}

// In the last case the two invalid bytes each become U+FFFD, while _FR stays and the codeset is
// dropped.
INSTANTIATE_TEST_SUITE_P(
    Environment, CurrentLocale,
    ::testing::Values(EnvironmentCase{"nothing_set", nullptr, nullptr, nullptr, "en_US"},
                      EnvironmentCase{"lang_with_codeset", nullptr, nullptr, "de_DE.UTF-8", "de_DE"},
                      EnvironmentCase{"codeset_and_modifier_dropped", nullptr, nullptr, "ca_ES.UTF-8@valencia", "ca_ES"},
                      EnvironmentCase{"modifier_only", nullptr, nullptr, "sr_RS@latin", "sr_RS"},
                      EnvironmentCase{"lc_all_wins", "fr_FR.UTF-8", "it_IT", "de_DE", "fr_FR"},
                      EnvironmentCase{"lc_messages_before_lang", nullptr, "it_IT.UTF-8", "de_DE", "it_IT"},
                      EnvironmentCase{"empty_values_are_unset", "", "", "pt_BR", "pt_BR"},
                      EnvironmentCase{"c_locale", nullptr, nullptr, "C", "en_US"},
                      EnvironmentCase{"c_utf8_locale", "C.UTF-8", nullptr, nullptr, "en_US"},
                      EnvironmentCase{"posix_locale", nullptr, "POSIX", nullptr, "en_US"},
                      EnvironmentCase{"language_only", nullptr, nullptr, "en", "en"},
                      EnvironmentCase{"bytes_that_are_not_utf8", "\xFF\xFE_FR.UTF-8", nullptr, nullptr,
                                      "\xEF\xBF\xBD\xEF\xBF\xBD_FR"}),
    caseName);

}  // namespace
}  // namespace velmora::testing
