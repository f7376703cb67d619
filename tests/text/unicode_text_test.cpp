#include <gtest/gtest.h>

#include "text/unicode_text.h"

#include "tests/support/named_case.h"

namespace velmora::testing {
namespace {

struct EqualityCase : NamedCase {
    std::string a;
    std::string b;
    bool equal;
};

class CanonicalEquality : public ::testing::TestWithParam<EqualityCase> {};

TEST_P(CanonicalEquality, ComparesNormalForms) {
    EXPECT_EQ(canonicallyEqual(GetParam().a, GetParam().b), GetParam().equal);
    EXPECT_EQ(canonicallyEqual(GetParam().b, GetParam().a), GetParam().equal);
}

INSTANTIATE_TEST_SUITE_P(
    Transcripts, CanonicalEquality,
    ::testing::Values(EqualityCase{"identical", "hello", "hello", true},
                      EqualityCase{"different", "hello", "hallo", false},
                      EqualityCase{"empty_against_text", "", "a", false},
                      EqualityCase{"precomposed_against_combining", "caf\xC3\xA9", "cafe\xCC\x81", true},
                      EqualityCase{"combining_marks_in_either_order", "a\xCC\x81\xCC\xA3", "a\xCC\xA3\xCC\x81", true},
                      EqualityCase{"compatibility_forms_differ", "\xEF\xAC\x81", "fi", false},  // ligature fi
                      EqualityCase{"invalid_utf8_against_itself", "\xFF", "\xFF", true},
                      EqualityCase{"invalid_utf8_against_text", "\xFF", "a", false}),
    caseName);

// A text, and what the function under test makes of it.
struct TextCase : NamedCase {
    std::string text;
    std::string expected;
};

class WhitespaceTrim : public ::testing::TestWithParam<TextCase> {};

TEST_P(WhitespaceTrim, RemovesUnicodeWhitespaceAtBothEnds) {
    EXPECT_EQ(trimWhitespace(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, WhitespaceTrim,
    ::testing::Values(TextCase{"nothing_to_trim", "stop", "stop"},
                      TextCase{"spaces_and_tabs", " \t stop \t", "stop"},
                      TextCase{"carriage_return", "stop\r", "stop"},
                      TextCase{"vertical_tab_and_form_feed", "\v\fstop\v\f", "stop"},
                      TextCase{"next_line_u0085", "\xC2\x85stop\xC2\x85", "stop"},
                      TextCase{"no_break_space", "\xC2\xA0stop\xC2\xA0", "stop"},
                      TextCase{"ideographic_space", "\xE3\x80\x80stop", "stop"},
                      TextCase{"line_and_paragraph_separators", "\xE2\x80\xA8stop\xE2\x80\xA9", "stop"},
                      TextCase{"inner_space_kept", " stop now ", "stop now"},
                      TextCase{"zero_width_space_is_not_white_space", "\xE2\x80\x8Bstop", "\xE2\x80\x8Bstop"},
                      TextCase{"only_white_space", " \t\r ", ""},
                      TextCase{"invalid_utf8_kept", " \xFFstop\xFF ", "\xFFstop\xFF"}),
    caseName);

class ValidUtf8 : public ::testing::TestWithParam<TextCase> {};

TEST_P(ValidUtf8, ReplacesEachStrayByte) { EXPECT_EQ(validUtf8(GetParam().text), GetParam().expected); }

const std::string replacement = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Texts, ValidUtf8,
    ::testing::Values(TextCase{"ascii_unchanged", "en_US", "en_US"},
                      TextCase{"multibyte_unchanged", "caf\xC3\xA9 \xF0\x9F\x8E\xA4", "caf\xC3\xA9 \xF0\x9F\x8E\xA4"},
                      TextCase{"stray_bytes", "\xFF\xFE", replacement + replacement},
                      TextCase{"latin1_word", "caf\xE9!", "caf" + replacement + "!"},
                      TextCase{"cut_sequence_at_the_end", "ab\xC3", "ab" + replacement},
                      TextCase{"overlong_encoding", "\xC0\xAF", replacement + replacement},
                      TextCase{"encoded_surrogate", "\xED\xA0\x80", replacement + replacement + replacement},
                      TextCase{"empty", "", ""}),
    caseName);

}  // namespace
}  // namespace velmora::testing
